import {readFileSync} from 'node:fs';
import {test, after, before} from 'node:test';
import {IsolatedContext, StartBrowser} from '../web/browser.mjs';
let started;
before(async () => { started = await StartBrowser(process.env.GORBEL_WEB_DIR); });
after(async () => started && started.Stop());
test('measure', async () => {
  const context = await IsolatedContext(started.browser, started.url, {viewport: {width: 1280, height: 900}});
  const page = await context.newPage();
  await page.goto(`${started.url}?ticks=7`);
  await page.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  const lines = readFileSync('/tmp/h25w_t/g.trace', 'utf8').split('\n').filter((l) => l);
  const r = await page.evaluate((lines) => {
    const t0 = performance.now();
    for (let k = 0; k < 10; ++k) lines.forEach((l) => GorbelQex.TraceLine(l));
    const t1 = performance.now();
    return {ms: t1 - t0, n: lines.length * 10};
  }, lines);
  const v = await page.evaluate(async () => { const t0 = performance.now(); await gorbel.record.csv(); return performance.now() - t0; });
  console.log(JSON.stringify(r), 'per line us', 1000 * r.ms / r.n, 'view ms', v);
  await context.close();
});
