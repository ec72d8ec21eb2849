// The page as children and teachers use it: a whole game by taps alone on a phone, the pause
// while the page is hidden or loses focus, the page's controls from the keyboard, and the
// picture's size and shape on a laptop's screen. Each run is replayed by the native program
// from the script the page recorded, and must give the same trace.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle), GORBEL_BINARY (native
// gorbel), GORBEL_DATA_DIR; GORBEL_WEB_SHOTS, a folder, keeps screenshots of the phone there.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {AssertPictureLayout, AssertSameTrace, IsolatedContext, kLaptop, kPhone, PassGate,
        StartBrowser, ReplayNative, WaitForEvent, WaitForKeyWait, WaitForShotOver,
        Watch} from './browser.mjs';

const kSite = process.env.GORBEL_WEB_SITE;
const kBinary = process.env.GORBEL_BINARY;
const kDataDir = process.env.GORBEL_DATA_DIR;
// A 1366x768 laptop screen less the browser's tabs, address bar and the system's shelf.
const kShots = process.env.GORBEL_WEB_SHOTS;

let browser = null;
let serverUrl = '';
let started = null;
let skipReason = '';
let workDir = '';

before(async () => {
  assert.ok(kSite && kBinary && kDataDir, 'GORBEL_WEB_SITE, GORBEL_BINARY, GORBEL_DATA_DIR');
  workDir = mkdtempSync(join(tmpdir(), 'gorbel-web-play-'));
  started = await StartBrowser(kSite);
  ({browser, url: serverUrl, skip: skipReason} = started);
  if (skipReason) return;
});

after(async () => {
  if (started) await started.Stop();
  if (workDir) rmSync(workDir, {recursive: true, force: true});
});

async function OpenPage(options, query = '?ticks=3000') {
  const context = await IsolatedContext(browser, serverUrl, options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  await page.goto(serverUrl + query);
  await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
  return {context, page, errors};
}

const Length = (page) => page.evaluate(() => gorbel.trace.length);

// The run so far, replayed to just after its latest event, is the same run.
async function Shot(page, name) {
  if (kShots) await page.screenshot({path: join(kShots, `${name}.png`)});
}

async function AssertReplays(page, name) {
  const web = await page.evaluate(() => gorbel.trace.filter((e) => e.run === 0).map((e) => e.line));
  const last = JSON.parse(web.at(-1)).t;
  const script = await page.evaluate(() => gorbel.script(0)) + `${(last + 0.001).toFixed(3)} end\n`;
  const native = ReplayNative(kBinary, kDataDir, script, workDir, name);
  assert.equal(JSON.parse(native.at(-1)).ev, 'exit');
  // A game that ended on the page has its own exit; otherwise the script's end gives one.
  const ended = JSON.parse(web.at(-1)).ev === 'exit';
  AssertSameTrace(web, ended ? native : native.slice(0, -1));
}

// Taps a button of the game's pad by its label.
async function TapButton(page, label) {
  await page.locator('#pad button:visible', {hasText: label}).first().tap();
}

describe('the page', {concurrency: false}, () => {
  test('a whole game by taps alone on a phone, the options menu too', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const {context, page, errors} = await OpenPage(kPhone);
    await AssertPictureLayout(page, [4, 3]);
    assert.equal(await page.locator('#pad').isVisible(), true, 'the buttons show on a touch screen');
    await Shot(page, 'phone-start');

    // The first tap starts the program; one more is "any key" at the title.
    await page.locator('#frame').tap();
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    await WaitForKeyWait(page);
    let from = await Length(page);
    await page.locator('#frame').tap();
    await WaitForEvent(page, from, 'screen', {name: 'play'});
    await WaitForEvent(page, from, 'wanted');
    // A tap on the picture fires; so does the Fire button.
    await page.locator('#frame').tap();
    await WaitForEvent(page, from, 'fire');
    from = await Length(page);
    await WaitForEvent(page, from, 'head');
    await TapButton(page, 'Fire');
    await WaitForEvent(page, from, 'fire');
    await WaitForShotOver(page);
    from = await Length(page);
    await TapButton(page, 'End game');
    await TapButton(page, 'Yes');
    await WaitForEvent(page, from, 'screen', {name: 'score'});
    await WaitForKeyWait(page);  // the score screen throws keys away for a second

    // The options menu: skill 3, range 6, 2 minutes, joystick on and off again, back.
    from = await Length(page);
    await TapButton(page, 'Options');
    await PassGate(page);
    await WaitForEvent(page, from, 'screen', {name: 'menu'});
    await Shot(page, 'phone-menu');
    for (const [option, value, name, expected] of [
      ['1', '3', 'skillLevel', 3], ['2', '6', 'problemRange', 6], ['3', '2', 'runTimeMinutes', 2],
      ['4', 'Y', 'joystickControl', true], ['4', 'N', 'joystickControl', false],
    ]) {
      const at = await Length(page);
      await TapButton(page, option);
      await TapButton(page, value);
      await WaitForEvent(page, at, 'setting', {name, value: expected});
    }
    from = await Length(page);
    await TapButton(page, '5');
    await WaitForEvent(page, from, 'screen', {name: 'title'});
    await WaitForKeyWait(page);
    from = await Length(page);
    await TapButton(page, 'Play');
    await WaitForEvent(page, from, 'screen', {name: 'play'});
    await WaitForEvent(page, from, 'wanted');
    await Shot(page, 'phone-play');
    await TapButton(page, 'End game');
    await TapButton(page, 'Yes');
    await WaitForEvent(page, from, 'screen', {name: 'score'});

    // The game runs ahead of the clock, yet each picture stays on the page for most of the time
    // it stood in the game: the lines of a shot, up for 20 ms, and each step of their erasing
    // are seen, not squeezed between two turns of the page.
    const pictures = await page.evaluate(() => gorbel.pictures);
    const short = [];
    for (let i = 1; i < pictures.length; ++i) {
      const stood = pictures[i].t - pictures[i - 1].t;
      const shown = pictures[i].real - pictures[i - 1].real;
      if (stood >= 16 && stood <= 100) short.push([stood, shown]);
    }
    assert.ok(short.length >= 4, `pictures that stood 16 to 100 ms: ${short.length}`);
    // A game that has fallen behind the clock (a busy machine) does not wait for a picture; most
    // are waited for all the same.
    const squeezed = short.filter(([stood, shown]) => shown < 0.75 * stood - 2);
    assert.ok(squeezed.length * 4 <= short.length,
              `pictures shown for less than they stood: ${JSON.stringify(squeezed)}`);

    assert.deepEqual(errors, []);
    await AssertReplays(page, 'phone');
    await context.close();
  });

  test('hidden or out of focus, the game is paused: no time, no advance, no tone; Ctrl-C quits', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const {context, page, errors} = await OpenPage(kLaptop);
    await page.keyboard.press('Enter');
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    await WaitForKeyWait(page);
    await page.keyboard.press('x');
    await WaitForEvent(page, 0, 'wanted');
    await WaitForEvent(page, await Length(page), 'head');

    const Hide = (hidden) => page.evaluate((h) => {
      for (const [name, value] of [['visibilityState', h ? 'hidden' : 'visible'], ['hidden', h]]) {
        Object.defineProperty(document, name, {configurable: true, get: () => value});
      }
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const Look = () => page.evaluate(() => ({
      paused: gorbel.paused, length: gorbel.trace.length, tones: gorbel.audio.tones,
      audio: gorbel.audio.state, keys: gorbel.keys.length, last: gorbel.trace.at(-1),
      overlay: document.getElementById('overlay').hidden ? '' :
                                                           document.getElementById('overlay-title').textContent,
    }));

    for (const [how, away, back] of [
      ['hidden', () => Hide(true), async () => {
        await Hide(false);
        assert.equal((await Look()).paused, true, 'shown again, it waits for a key or a tap');
        await page.keyboard.press('x');
      }],
      ['out of focus', () => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
       () => page.locator('#frame').click()],
    ]) {
      await away();
      const held = await Look();
      assert.equal(held.paused, true, how);
      assert.equal(held.overlay, 'Paused', how);
      await Shot(page, 'laptop-paused');
      await page.waitForFunction(() => gorbel.audio.state === 'suspended', null, {timeout: 10000});
      await Watch(page, 2500);
      const later = await Look();
      assert.equal(later.length, held.length, `${how}: no trace event (no advance, no tone)`);
      assert.equal(later.tones, held.tones, `${how}: no tone`);
      await back();
      const going = await Look();
      assert.equal(going.paused, false, how);
      assert.equal(going.keys, held.keys, `${how}: the key or tap that ends the pause is no game key`);
      // The game goes on where it was: its next head step is due within one sweep step of
      // emulated time.
      const step = await WaitForEvent(page, going.length, 'head');
      assert.ok(step.t - held.last.t <= 400, `${how}: emulated time went on from ${held.last.t} ` +
                `to ${step.t}`);
      assert.equal((await Look()).length > going.length, true);
      t.diagnostic(`${how}: the last event before at ${held.last.t} ms, the next head step at ` +
                   `${step.t} ms of emulated time`);
    }
    // Ctrl-C quits, paused or not, and the recording holds it where the game took it.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal((await Look()).paused, true);
    await page.keyboard.press('Control+c');
    await WaitForEvent(page, 0, 'quit');
    await page.waitForFunction(() => gorbel.state === 'ended');
    assert.deepEqual(errors, []);
    await AssertReplays(page, 'paused');
    await context.close();
  });

  test('on a laptop: the picture is over 800 px wide at 4:3, or square pixels; full screen',
       async (t) => {
         if (skipReason) return t.skip(skipReason);
         for (const [query, shape] of [['', [4, 3]], ['?aspect=square', [8, 5]]]) {
           const {context, page} = await OpenPage(kLaptop, query);
           const l = await AssertPictureLayout(page, shape);
           assert.ok(l.width >= 800, `${l.width} px wide`);
           if (!query) {
             assert.equal(await page.locator('#pad').isVisible(), false, 'no touch screen');
             assert.equal(await page.locator('#fullscreen').isVisible(), true);
             await page.keyboard.press('Alt+Enter');
             await page.waitForFunction(() => document.fullscreenElement !== null);
             await page.keyboard.press('Alt+Enter');
             await page.waitForFunction(() => document.fullscreenElement === null);
             assert.equal(await page.evaluate(() => gorbel.state), 'waiting', 'no key of the game');
           }
           t.diagnostic(`${query || '4:3'}: ${l.width} x ${l.height} px, scale ${l.scale}`);
           await context.close();
         }
       });

  test('the page\'s controls by the keyboard: Tab reaches them, Enter and Space use them',
       async (t) => {
         if (skipReason) return t.skip(skipReason);
         const {context, page} = await OpenPage(kLaptop);
         await page.keyboard.press('Enter');
         await WaitForEvent(page, 0, 'screen', {name: 'title'});
         const reached = [];
         for (let i = 0; i < 6; ++i) {
           await page.keyboard.press('Tab');
           reached.push(await page.evaluate(() => document.activeElement.id ||
                                                  document.activeElement.textContent.trim()));
         }
         for (const id of ['sound', 'buttons', 'fullscreen']) assert.ok(reached.includes(id), `${reached}`);
         await page.focus('#buttons');
         await page.keyboard.press('Enter');
         assert.equal(await page.locator('#pad').isVisible(), true, 'Enter shows the buttons');
         await page.focus('#sound');
         await page.keyboard.press('Space');
         assert.equal(await page.evaluate(() => gorbel.audio.muted), true, 'Space turns sound off');
         assert.deepEqual(await page.evaluate(() => gorbel.keys), [], 'none went to the game');
         assert.equal(await page.evaluate(() => gorbel.screen), 'title');
         await context.close();
       });
});
