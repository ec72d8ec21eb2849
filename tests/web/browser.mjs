// What the browser tests share: Debian's Chromium started by playwright-core, a context that
// reaches only the page's own server, and the checks of the picture's layout.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {chromium} from 'playwright-core';

import {Serve} from '../../src/host/web/serve.mjs';
import {FindChromium} from './find_chromium.mjs';

// The devices the tests play on: a phone (touch, upright) and a school laptop.
export const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true,
                       isMobile: true};
export const kLaptop = {viewport: {width: 1366, height: 657}};

// The browser, or a reason why there is none ("chromium cannot start: ...": the test skips).
export async function LaunchChromium() {
  const executablePath = FindChromium();
  if (!executablePath) return {skip: 'chromium cannot start: none on PATH'};
  try {
    // playwright-core adds --no-sandbox itself where it must (as root), and the flags that keep
    // the browser from its own network traffic and background work.
    return {browser: await chromium.launch({executablePath, timeout: 30000})};
  } catch (err) {
    return {skip: `chromium cannot start: ${err.message.split('\n')[0]}`};
  }
}

// A context whose pages reach only `origin` (a URL); everything else is refused.
export async function IsolatedContext(browser, origin, options = {}) {
  const context = await browser.newContext(options);
  const host = new URL(origin).host;
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.protocol === 'file:' || url.protocol === 'data:' || url.host === host) {
      return route.continue();
    }
    return route.abort();
  });
  return context;
}

// The picture fills its room at one shape (`shape`: [4, 3] or [8, 5]) in whole device pixels,
// in the middle, the canvas one pixel a device pixel. Its room is the stage but for the column of
// the problems shown large, where they are; beside them the picture is at the top.
export async function AssertPictureLayout(page, shape) {
  const l = await page.evaluate(() => {
    const f = document.getElementById('frame').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    const labels = document.getElementById('labels');
    const column = labels.hidden ? 0 : labels.getBoundingClientRect().width;
    const shown = document.getElementById('shown');
    return {scale: gorbel.scale, width: f.width, height: f.height, dpr: devicePixelRatio,
            room: [s.width - column, s.height], left: f.left - s.left - column, top: f.top - s.top,
            column, backing: [shown.width, shown.height]};
  });
  const text = JSON.stringify(l);
  const w = Math.round(l.width * l.dpr);
  const h = Math.round(l.height * l.dpr);
  // (Layout sizes come in 64ths of a CSS pixel.)
  assert.ok(Math.abs(w - l.width * l.dpr) < 0.1 && Math.abs(h - l.height * l.dpr) < 0.1, text);
  assert.equal(w * shape[1], h * shape[0], `the shape ${shape.join(':')}: ${text}`);
  const [roomX, roomY] = [Math.floor(l.room[0] * l.dpr), Math.floor(l.room[1] * l.dpr)];
  assert.ok(w <= roomX && h <= roomY, `inside the room: ${text}`);
  // The largest such box, or a whole-pixel one nearly as large.
  const k = Math.floor(Math.min(roomX / shape[0], roomY / shape[1]));
  assert.ok(w >= 0.9 * shape[0] * k, `fills the room: ${text}`);
  assert.ok(Math.abs(l.left + l.width / 2 - l.room[0] / 2) <= 1 &&
            (l.column ? Math.abs(l.top) <= 1 : Math.abs(l.top + l.height / 2 - l.room[1] / 2) <= 1),
            `in the middle: ${text}`);
  assert.deepEqual(l.scale, [w / 320, h / 200]);
  assert.deepEqual(l.backing, [w, h]);
  return l;
}

function ParseEvent(line) {
  const {t, ...rest} = JSON.parse(line);
  return {t, rest};
}

// The events of two traces agree: the same events with the same fields, at the same emulated
// times (the page's times are whole nanoseconds, printed to the microsecond).
export function AssertSameTrace(webLines, nativeLines) {
  const n = Math.min(webLines.length, nativeLines.length);
  for (let i = 0; i < n; ++i) {
    const w = ParseEvent(webLines[i]);
    const d = ParseEvent(nativeLines[i]);
    assert.deepEqual(w.rest, d.rest, `event ${i}: page ${webLines[i]} vs desktop ${nativeLines[i]}`);
    assert.ok(Math.abs(w.t - d.t) <= 0.0015,
              `event ${i} time: page ${webLines[i]} vs desktop ${nativeLines[i]}`);
  }
  assert.equal(webLines.length, nativeLines.length,
               `trace lengths: page ${webLines.length}, desktop ${nativeLines.length}; next: ` +
                   (webLines[n] || nativeLines[n]));
}

// Waits for a trace event at or after index `from` that `match` accepts; returns it with its
// parsed fields.
export async function WaitForEvent(page, from, ev, match = {}, timeout = 20000) {
  const handle = await page.waitForFunction(([i, name, fields]) => {
    for (const e of gorbel.trace.slice(i)) {
      if (e.ev !== name) continue;
      const o = JSON.parse(e.line);
      if (Object.entries(fields).every(([k, v]) => o[k] === v)) return {...e, fields: o};
    }
    return null;
  }, [from, ev, match], {timeout, polling: 10});
  return handle.jsonValue();
}

// Until the game waits for a key (or the button), its wait begun after `since` waits
// (gorbel.inputWaits; any when not given). A key pressed before may be thrown away, as on the
// PC: the title, a new round, the score screen and the menu empty the keyboard first.
// Returns the count of waits, to wait for the next one after a key.
export async function WaitForKeyWait(page, since = -1, timeout = 20000) {
  const handle = await page.waitForFunction(
      (n) => gorbel.waitingForInput && gorbel.inputWaits > n && gorbel.inputWaits, since,
      {timeout, polling: 10});
  return handle.jsonValue();
}

// Until the game's clock has moved on `ms` from its latest trace event (a child's pace of
// keys kept in the game's time, whatever the machine's load).
export async function WaitForGameTime(page, ms, timeout = 20000) {
  const t0 = await page.evaluate(() => gorbel.trace[gorbel.trace.length - 1].t);
  await page.waitForFunction(([t, wait]) => gorbel.trace[gorbel.trace.length - 1].t >= t + wait,
                             [t0, ms], {timeout, polling: 10});
}

// Until the page shows a picture the game handed over after `event` (as WaitForEvent gives
// it): the picture is drawn at once or at the next animation frame.
export async function WaitForPictureAfter(page, event, timeout = 20000) {
  await page.waitForFunction((real) => gorbel.pictures.some((p) => p.real >= real), event.real,
                             {timeout, polling: 10});
  await AnimationFrames(page, 2);
}

// Watches the page for `ms`, for the checks that something does not happen (the game held,
// nothing drawn): the one wait of a fixed length, as nothing can be polled for. A slow machine
// can make such a check see less in that time, never fail it wrongly.
export async function Watch(page, ms) {
  await page.waitForTimeout(ms);
}

// Until the page has had `n` animation frames.
export async function AnimationFrames(page, n) {
  await page.evaluate((count) => new Promise((resolve) => {
    const frame = () => (--count <= 0 ? resolve() : requestAnimationFrame(frame));
    requestAnimationFrame(frame);
  }), n);
}

// Until the shot seen (or any shot going on) is over: the head steps again after it (a hit's
// new round has emptied the keyboard by then, so a key pressed now counts).
export async function WaitForShotOver(page) {
  const from = await page.evaluate(() => gorbel.trace.length);
  await WaitForEvent(page, from, 'head');
}

// Replays a headless script (as gorbel.script() gives it) with the native program; returns its
// trace lines.
export function ReplayNative(binary, dataDir, script, workDir, name) {
  const scriptFile = join(workDir, `${name}.txt`);
  const traceFile = join(workDir, `${name}.jsonl`);
  writeFileSync(scriptFile, script);
  try {
    execFileSync(binary, ['--headless', '--script', scriptFile, '--trace', traceFile, '--data',
                          dataDir], {stdio: ['ignore', 'ignore', 'pipe']});
  } catch (err) {
    if (err.status !== 1) throw err;  // 1: a run-time error ended the run; its trace tells
  }
  return readFileSync(traceFile, 'utf8').trim().split('\n');
}

// Chromium and a server of `dir` for a file of tests: {browser, url, skip, Stop()}; skip says
// why there is no browser (the tests then skip).
export async function StartBrowser(dir) {
  const launched = await LaunchChromium();
  if (launched.skip) return {browser: null, url: '', skip: launched.skip, async Stop() {}};
  const {server, url} = await Serve(dir, 0);
  return {
    browser: launched.browser, url, skip: '',
    async Stop() {
      await launched.browser.close();
      server.close();
    },
  };
}

// A page of the game at `url` + `query` in a context of its own, loaded: {context, page,
// errors}, errors the page's uncaught errors.
export async function OpenGame(browser, url, options = {}, query = '?ticks=3000') {
  const context = await IsolatedContext(browser, url, options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  await page.goto(url + query);
  await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
  return {context, page, errors};
}

// The page's first run so far, replayed by the native program to just after its latest
// event, is the same run.
export async function AssertPageReplays(page, binary, dataDir, workDir, name) {
  const web = await page.evaluate(() => gorbel.trace.filter((e) => e.run === 0).map((e) => e.line));
  const last = JSON.parse(web.at(-1)).t;
  const script = await page.evaluate(() => gorbel.script(0)) + `${(last + 0.001).toFixed(3)} end\n`;
  const native = ReplayNative(binary, dataDir, script, workDir, name);
  assert.equal(JSON.parse(native.at(-1)).ev, 'exit');
  AssertSameTrace(web, native.slice(0, -1));
}

// A number of 1000..9999 from its words, as the grown-ups' gate writes it.
export function NumberFromWords(text) {
  const units = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine',
                 'ten', 'eleven', 'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen',
                 'seventeen', 'eighteen', 'nineteen'];
  const tens = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty',
                'ninety'];
  let total = 0;
  let part = 0;
  for (const word of text.replace(/-/g, ' ').split(/\s+/)) {
    if (units.includes(word)) part += units.indexOf(word);
    else if (tens.includes(word)) part += 10 * tens.indexOf(word);
    else if (word === 'hundred') part *= 100;
    else if (word === 'thousand') [total, part] = [total + part * 1000, 0];
    else assert.equal(word, 'and', `a word of a number: ${text}`);
  }
  return total + part;
}

// Passes the grown-ups' gate now shown, as a grown-up does: types the number it writes out.
export async function PassGate(page) {
  await page.locator('#gate').waitFor({timeout: 5000});
  const words = await page.locator('#gate-words').textContent();
  await page.fill('#gate-answer', String(NumberFromWords(words)));
  await page.locator('#gate-answer').press('Enter');
  await page.locator('#gate').waitFor({state: 'detached', timeout: 5000});
}
