// Adaptive practice on the page, in headless Chromium: ?adaptive=1 deals the problems, says that
// the page plays it as for a new player, shows the asked problem's answer over the picture after
// a miss for two seconds, and gorbel.script() lists the problems dealt so that the desktop
// program replays the run exactly without any record.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle), GORBEL_BINARY (native gorbel),
// GORBEL_DATA_DIR; GORBEL_SHOTS (optional): a folder for screenshots of the page.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {IsolatedContext, StartBrowser, WaitForEvent, WaitForKeyWait} from './browser.mjs';

const kWebDir = process.env.GORBEL_WEB_SITE || process.env.GORBEL_WEB_DIR;
const kBinary = process.env.GORBEL_BINARY;
const kDataDir = process.env.GORBEL_DATA_DIR;
const kShots = process.env.GORBEL_SHOTS || '';

let started = null;
let workDir = '';

before(async () => {
  assert.ok(kWebDir && kBinary && kDataDir, 'GORBEL_WEB_SITE, GORBEL_BINARY, GORBEL_DATA_DIR');
  workDir = mkdtempSync(join(tmpdir(), 'gorbel-web-adaptive-'));
  if (kShots) mkdirSync(kShots, {recursive: true});
  started = await StartBrowser(kWebDir);
});

after(async () => {
  if (started) await started.Stop();
  if (workDir) rmSync(workDir, {recursive: true, force: true});
});

const Length = (page) => page.evaluate(() => gorbel.trace.length);

describe('adaptive practice on the page', {concurrency: false}, () => {
  test('the answer after a miss, and a script that replays without a record', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const context = await IsolatedContext(started.browser, started.url,
                                          {viewport: {width: 1000, height: 800}});
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (err) => errors.push(err.message));
    await page.goto(`${started.url}?ticks=1234&adaptive=1&minutes=1`);
    await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
    await page.keyboard.press('Enter');
    const startup = await WaitForEvent(page, 0, 'startup');
    assert.equal(startup.fields.mode, 'adaptive');
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    const notes = await page.evaluate(() => GorbelQex.notes.list());
    assert.match(notes.adaptive || '', /plays as for a new player/);
    await WaitForKeyWait(page);
    let from = await Length(page);
    await page.keyboard.press('Enter');
    await WaitForEvent(page, from, 'wanted');

    // Fire until a shot misses; the asked problem's answer then stands over the picture.
    let answer = '';
    for (let shot = 0; shot < 60 && !answer; ++shot) {
      from = await Length(page);
      await page.keyboard.press('i');
      // A key typed during a hit's splotches is thrown away, as it always was: then type again.
      let fire = null;
      try {
        fire = await WaitForEvent(page, from, 'fire', {}, 2500);
      } catch (err) {
        continue;
      }
      if (fire.fields.hit) continue;
      answer = await page.evaluate(() => gorbel.answer);
      const field = (await page.evaluate(() => gorbel.trace)).filter((e) => e.ev === 'problem')
                        .map((e) => JSON.parse(e.line));
      const lanes = {};
      for (const p of field) lanes[p.lane] = p;
      const asked = Object.values(lanes).filter((p) => p.answer === fire.fields.wanted)
                        .map((p) => `${p.first} ${p.op === 'x' ? 'X' : '%'} ${p.second} = ${p.answer}`);
      assert.ok(asked.length > 0);
      assert.equal(answer, asked.join('   '));
    }
    assert.ok(answer, 'no shot missed');
    assert.equal(await page.locator('#answer').isVisible(), true);
    if (kShots) await page.screenshot({path: join(kShots, 'page-adaptive-answer.png')});
    await page.waitForFunction(() => gorbel.answer === '', null, {timeout: 4000});
    assert.equal(await page.locator('#answer').isVisible(), false);

    from = await Length(page);
    await page.keyboard.press('Control+c');
    await WaitForEvent(page, from, 'exit', {status: 0});
    const script = await page.evaluate(() => gorbel.script());
    assert.match(script, /^# ticks 1234\n# settings .* adaptive=y\n/);
    assert.match(script, /\n# adaptive \d+[x%]\d\n/);
    const scriptFile = join(workDir, 'adaptive.txt');
    const traceFile = join(workDir, 'adaptive.jsonl');
    writeFileSync(scriptFile, script);
    execFileSync(kBinary, ['--headless', '--script', scriptFile, '--trace', traceFile, '--data',
                           kDataDir]);
    const strip = (line) => {
      const {t, ...rest} = JSON.parse(line);
      return rest;
    };
    const native = readFileSync(traceFile, 'utf8').trim().split('\n').map(strip);
    const web = (await page.evaluate(() => gorbel.trace)).map((e) => strip(e.line));
    assert.deepEqual(web, native);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
