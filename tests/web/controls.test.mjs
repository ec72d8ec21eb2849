// The page around the game: a press of its buttons is never lost to the game emptying its key
// buffer, every picture comes on time, the grown-ups' view over the game holds it, and the
// window's own keys (pause, sound, help). Each run is replayed by the native program from the
// script the page recorded, and must give the same trace.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle), GORBEL_BINARY (native
// gorbel), GORBEL_DATA_DIR; GORBEL_WEB_SHOTS, a folder, keeps screenshots there.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {AssertPageReplays, kLaptop, kPhone, OpenGame, PassGate, StartBrowser, WaitForEvent,
        WaitForKeyWait, WaitForShotOver, Watch} from './browser.mjs';

const kSite = process.env.GORBEL_WEB_SITE;
const kBinary = process.env.GORBEL_BINARY;
const kDataDir = process.env.GORBEL_DATA_DIR;
const kShots = process.env.GORBEL_WEB_SHOTS;
// One frame of a 60 Hz display.
const kFrameMs = 16.7;

let started = null;
let workDir = '';

before(async () => {
  assert.ok(kSite && kBinary && kDataDir, 'GORBEL_WEB_SITE, GORBEL_BINARY, GORBEL_DATA_DIR');
  workDir = mkdtempSync(join(tmpdir(), 'gorbel-web-controls-'));
  started = await StartBrowser(kSite);
});

after(async () => {
  if (started) await started.Stop();
  if (workDir) rmSync(workDir, {recursive: true, force: true});
});

const Open = (options, query) => OpenGame(started.browser, started.url, options, query);
const Length = (page) => page.evaluate(() => gorbel.trace.length);
const Replays = (page, name) => AssertPageReplays(page, kBinary, kDataDir, workDir, name);
async function Shot(page, name) {
  if (kShots) await page.screenshot({path: join(kShots, `${name}.png`)});
}
async function TapButton(page, label) {
  await page.locator('#pad button:visible', {hasText: label}).first().tap();
}

// Fires with the Fire button when the head looks at the wanted ship, until a shot hits;
// returns the hit's event.
async function FireUntilHit(page) {
  for (let tries = 0; tries < 12; ++tries) {
    const from = await Length(page);
    // The next head step toward the wanted ship (frame 4 looks at the middle one).
    await page.waitForFunction((i) => {
      const wanted = gorbel.trace.filter((e) => e.ev === 'wanted').at(-1);
      const lane = wanted ? JSON.parse(wanted.line).lane : 0;
      return gorbel.trace.slice(i).some((e) => e.ev === 'head' &&
                                              [0, 1, 2, 3, 2][JSON.parse(e.line).frame] === lane);
    }, from, {timeout: 20000, polling: 10});
    const at = await Length(page);
    await TapButton(page, 'Fire');
    const shot = await WaitForEvent(page, at, 'fire');
    if (shot.fields.hit) return shot;
    await WaitForShotOver(page);
  }
  assert.fail('no shot hit');
}

// Opens the grown-ups' view past its gate.
async function OpenRecordView(page) {
  await page.locator('#record-gate').click();
  await PassGate(page);
  await page.locator('#record-summary').waitFor({timeout: 5000});
}

// What the game has done so far, and whether it is held.
const Look = (page) => page.evaluate(() => ({
  paused: gorbel.paused, length: gorbel.trace.length, keys: gorbel.keys.length,
  tones: gorbel.audio.tones, last: gorbel.trace.at(-1), sheet: gorbel.sheet,
  inSheet: document.getElementById('record')?.contains(document.activeElement) ?? false,
  focus: document.activeElement.id,
}));

describe('the page around the game', {concurrency: false}, () => {
  test('the grown-ups\' view holds the game through scrolling, keys and taps', async (t) => {
    if (started.skip) return t.skip(started.skip);
    // A phone's screen without touch: the view is longer than the screen, and scrolls.
    const {context, page, errors} = await Open({viewport: {width: 390, height: 844}});
    await page.keyboard.press('Enter');
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    await WaitForKeyWait(page);
    await page.keyboard.press('x');
    await WaitForEvent(page, 0, 'wanted');
    await WaitForEvent(page, await Length(page), 'head');

    const focusBefore = (await Look(page)).focus;
    await OpenRecordView(page);
    const held = await Look(page);
    assert.equal(held.paused, true);
    assert.equal(held.sheet, 'record');
    await Shot(page, 'phone-record-view');
    // Scrolling by the wheel, a finger's worth of keys, the game's own keys, taps: all the
    // sheet's. (Escape closes it, below.)
    const sheet = page.locator('#record');
    await page.mouse.move(195, 200);
    await page.mouse.wheel(0, 400);
    for (const key of ['PageDown', 'Space', 'ArrowDown', 'ArrowUp', 'End', 'x', 't', 'Control+p',
                       'Enter', 'p', 'm', 'F1']) {
      await page.keyboard.press(key);
      assert.equal((await Look(page)).inSheet || key === 'Enter', true, `${key}: focus in the view`);
    }
    assert.ok(await sheet.evaluate((e) => e.scrollTop) > 0, 'the view scrolled');
    await page.mouse.click(195, 150);  // where the picture is, under the sheet
    await page.mouse.click(195, 700);
    // Tab and Shift+Tab walk round the view's controls only.
    const reached = new Set();
    for (const key of [...Array(12).fill('Tab'), ...Array(4).fill('Shift+Tab')]) {
      await page.keyboard.press(key);
      const look = await Look(page);
      assert.equal(look.inSheet, true, `${key} left the view for '${look.focus}'`);
      reached.add(look.focus);
    }
    assert.ok(reached.has('record-close') && reached.has('record-player'), [...reached].join());
    await Watch(page, 1500);
    const later = await Look(page);
    assert.deepEqual([later.paused, later.length, later.keys, later.tones],
                     [true, held.length, held.keys, held.tones], 'nothing reached the game');

    // Escape closes the view and the focus goes back; the game waits for the child.
    await page.keyboard.press('Escape');
    let look = await Look(page);
    assert.equal(look.sheet, '');
    assert.equal(await page.locator('#record').count(), 0);
    assert.equal(look.focus, focusBefore, 'the focus is back where it was');
    await page.mouse.click(195, 820);  // below everything: no child's tap on the picture
    await Watch(page, 500);
    look = await Look(page);
    assert.deepEqual([look.paused, look.length, look.keys], [true, held.length, held.keys]);
    // The Close button closes it too.
    await OpenRecordView(page);
    await page.locator('#record-close').click();
    assert.equal((await Look(page)).sheet, '');

    // A tap on the picture goes on, from where the game was held.
    await page.locator('#frame').click();
    look = await Look(page);
    assert.equal(look.paused, false);
    assert.equal(look.keys, held.keys, 'the tap that goes on is no key of the game');
    const step = await WaitForEvent(page, look.length, 'head');
    assert.ok(step.t - held.last.t <= 1000, `the game went on from ${held.last.t} to ${step.t}`);
    await page.keyboard.press('t');
    await WaitForEvent(page, look.length, 'screen', {name: 'score'});
    assert.deepEqual(errors, []);
    await Replays(page, 'record-view');
    await context.close();
  });


  test('one End game press right after a hit ends the game; the score picture comes on time',
       async (t) => {
         if (started.skip) return t.skip(started.skip);
         const {context, page, errors} = await Open(kPhone);
         await page.locator('#frame').tap();
         await WaitForEvent(page, 0, 'screen', {name: 'title'});
         // At once, as a child taps again: the picture's tap is read by the title.
         await page.locator('#frame').tap();
         await WaitForEvent(page, 0, 'screen', {name: 'play'});
         await WaitForEvent(page, 0, 'wanted');

         const hit = await FireUntilHit(page);
         // The game throws away the keys pressed during a hit; not the End game button's.
         const from = await Length(page);
         // End game asks first, the game paused meanwhile.
         await TapButton(page, 'End game');
         assert.equal(await page.evaluate(() => gorbel.paused), true);
         await TapButton(page, 'Yes');
         const tapped = await page.evaluate(() => performance.now());
         assert.equal(await page.locator('#pad button.waiting').count(), 1,
                      'the button looks pressed until the game reads it');
         const end = await WaitForEvent(page, from, 'end');
         assert.ok(end.t > hit.t, `the game ended at ${end.t} ms after the hit at ${hit.t} ms`);
         const score = await WaitForEvent(page, from, 'screen', {name: 'score'});
         assert.equal(await page.locator('#pad button.waiting').count(), 0);
         await Shot(page, 'phone-score');

         // Play in the score screen's first second, while it throws keys away: one tap plays.
         const at = await Length(page);
         await TapButton(page, 'Play');
         const played = await WaitForEvent(page, at, 'screen', {name: 'play'}, 10000);
         assert.ok(played.t - score.t < 2000, `played at ${played.t} ms, the scores at ${score.t}`);

         // The scores stand alone on the page from their own time, before PRESS ANY KEY: the
         // first picture of the score screen is handed over within a display frame of when the
         // game's schedule has it, or (on a machine too busy to keep to it) of when the game
         // drew it.
         const pictures = await page.evaluate(() => gorbel.pictures);
         const first = pictures.find((p) => Math.abs(p.t - score.t) < 0.002);
         assert.ok(first, `a picture at ${score.t} ms: ${JSON.stringify(pictures.slice(-4))}`);
         const late = first.real - Math.max(first.due, score.real);
         assert.ok(late <= kFrameMs, `the score picture came ${late.toFixed(1)} ms late ` +
                   `(${(first.real - first.due).toFixed(1)} ms after its time)`);
         const next = pictures.find((p) => p.t > score.t + 0.002);
         assert.ok(next && next.t - score.t >= 900, `the scores at ${score.t} stood alone for the score pause: ${JSON.stringify(pictures.filter((p) => p.t >= score.t - 100).slice(0, 5))}`);
         t.diagnostic(`End game tapped ${(tapped - hit.real).toFixed(0)} ms after the hit; the ` +
                      `score picture ${(first.real - first.due).toFixed(1)} ms from its time, ${late.toFixed(1)} ms late`);
         assert.deepEqual(errors, []);
         await Replays(page, 'end-after-hit');
         await context.close();
       });

  test('the window\'s keys: P and Pause pause, M mutes and is remembered, F1 shows the help',
       async (t) => {
         if (started.skip) return t.skip(started.skip);
         const {context, page, errors} = await Open(kLaptop);
         await page.keyboard.press('Enter');
         await WaitForEvent(page, 0, 'screen', {name: 'title'});
         // M is no key of the game: the title stays.
         await page.keyboard.press('m');
         await page.waitForFunction(() => gorbel.audio.muted, null, {timeout: 20000});
         assert.equal(await page.locator('#sound').textContent(), 'Sound: off');
         assert.deepEqual([await page.evaluate(() => gorbel.keys.length),
                           await page.evaluate(() => gorbel.screen)], [0, 'title']);
         await page.keyboard.press('x');
         await WaitForEvent(page, 0, 'wanted');
         await WaitForEvent(page, await Length(page), 'head');

         for (const [key, title, back] of [['p', 'Paused', 'p'], ['Pause', 'Paused', 'x'],
                                           ['F1', 'How to play', 'F1']]) {
           await page.keyboard.press(key);
           const held = await Look(page);
           assert.equal(held.paused, true, key);
           assert.equal(await page.locator('#overlay-title').textContent(), title, key);
           if (key === 'p') await Shot(page, 'laptop-paused-dark');
           await Watch(page, 1000);
           const later = await Look(page);
           assert.deepEqual([later.length, later.tones], [held.length, held.tones],
                            `${key}: the game is held`);
           await page.keyboard.press(back);
           const going = await Look(page);
           assert.equal(going.paused, false, `${back} goes on after ${key}`);
           assert.equal(going.keys, held.keys, `${key}, ${back}: no key of the game`);
           const step = await WaitForEvent(page, going.length, 'head');
           assert.ok(step.t - held.last.t <= 1000, `${key}: on from ${held.last.t} to ${step.t}`);
         }
         // Paused, the picture is too dark to read its problems.
         await page.keyboard.press('p');
         const alpha = await page.evaluate(() => Number(
             /rgba\([^)]*,\s*([0-9.]+)\)/.exec(getComputedStyle(
                 document.getElementById('overlay')).backgroundColor)?.[1] ?? 1));
         assert.ok(alpha >= 0.9, `the paused picture is darkened by ${alpha}`);
         await page.keyboard.press('p');
         await page.keyboard.press('t');
         await WaitForEvent(page, 0, 'screen', {name: 'score'});
         assert.deepEqual(errors, []);
         await Replays(page, 'window-keys');

         // Muting is remembered by the browser; ?mute=1 starts without sound.
         await page.reload();
         await page.waitForFunction(() => window.gorbel && gorbel.ready);
         assert.equal(await page.evaluate(() => gorbel.audio.muted), true, 'remembered');
         await page.keyboard.press('m');
         await page.reload();
         await page.waitForFunction(() => window.gorbel && gorbel.ready);
         assert.equal(await page.evaluate(() => gorbel.audio.muted), false, 'and unmuting');
         await page.goto(started.url + '?mute=1');
         await page.waitForFunction(() => window.gorbel && gorbel.ready);
         assert.equal(await page.evaluate(() => gorbel.audio.muted), true, '?mute=1');
         await context.close();
       });

  test('joystick control said: a quick tap fires all the same; the page turns it off',
       async (t) => {
         if (started.skip) return t.skip(started.skip);
         const {context, page, errors} = await Open(kPhone, '?ticks=3000&joystick=y');
         await page.locator('#frame').tap();
         await WaitForEvent(page, 0, 'screen', {name: 'title'});
         assert.equal(await page.locator('#joystick-note').isVisible(), true);
         assert.equal(await page.locator('#joystick-off').isVisible(), true, 'at the title');
         await WaitForKeyWait(page);
         await page.locator('#frame').tap();
         await WaitForEvent(page, 0, 'wanted');
         assert.equal(await page.locator('#joystick-off').isVisible(), false, 'not in play');
         // A tap of 30 ms, too quick for the game's look at the button, fires.
         const from = await Length(page);
         const box = await page.locator('#pad button:visible', {hasText: 'Fire'}).boundingBox();
         await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, {delay: 30});
         await WaitForEvent(page, from, 'fire');
         await WaitForShotOver(page);
         await TapButton(page, 'End game');
         await TapButton(page, 'No');
         assert.equal(await page.evaluate(() => gorbel.paused), false, 'No plays on');
         await TapButton(page, 'End game');
         await TapButton(page, 'Yes');
         await WaitForEvent(page, from, 'screen', {name: 'score'});
         await WaitForKeyWait(page);
         await page.locator('#joystick-off').tap();
         await WaitForEvent(page, from, 'setting', {name: 'joystickControl', value: false});
         await WaitForEvent(page, from, 'screen', {name: 'title'});
         assert.equal(await page.locator('#joystick-note').isVisible(), false);
         assert.deepEqual(errors, []);
         await Replays(page, 'joystick');
         await context.close();
       });

  test('a phone\'s layout: Fire largest and lowest, every control a finger\'s size, the menu ' +
       'on the screen on its side', async (t) => {
    if (started.skip) return t.skip(started.skip);
    // The visible controls smaller than 44 x 44 CSS px, and the boxes of the pad's buttons.
    const Small = (page) => page.evaluate(() => [...document.querySelectorAll(
        'button, input, summary, select')].filter((e) => e.getClientRects().length > 0)
        .map((e) => [e.id || e.textContent.trim(), e.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44).map(([name]) => name));
    const Boxes = (page) => page.evaluate(() => Object.fromEntries(
        [...document.querySelectorAll('#pad button')].filter((e) => e.getClientRects().length > 0)
            .map((e) => [e.textContent.trim().split(/\s/)[0], e.getBoundingClientRect().toJSON()])));
    for (const [name, viewport] of [['portrait', {width: 390, height: 844}],
                                    ['landscape', {width: 844, height: 390}]]) {
      const {context, page, errors} = await Open({...kPhone, viewport});
      assert.equal(await page.locator('#overlay-text').textContent(), 'Tap to start');
      await page.locator('#frame').tap();
      await WaitForEvent(page, 0, 'screen', {name: 'title'});
      await WaitForKeyWait(page);
      await page.locator('#frame').tap();
      await WaitForEvent(page, 0, 'wanted');
      assert.deepEqual(await Small(page), [], `${name}: small controls in play`);
      assert.equal(await page.locator('#pad kbd:visible').count(), 0, `${name}: no keys named`);
      const b = await Boxes(page);
      const area = (r) => r.width * r.height;
      for (const other of ['End', 'Pause']) {
        assert.ok(area(b.Fire) > 2 * area(b[other]), `${name}: Fire larger than ${other}`);
        assert.ok(b.Fire.top - b[other].bottom >= 40 || b[other].left > b.Fire.right ||
                  b.Fire.left - b[other].right >= 40, `${name}: ${other} apart from Fire`);
      }
      if (name === 'portrait') {
        // The picture the full width, but for the problems shown large beside it.
        const frame = await page.locator('#frame').boundingBox();
        const column = await page.locator('#labels').evaluate((e) => (e.hidden ? 0 : e.offsetWidth));
        assert.ok(frame.width + column >= 389 && frame.x <= column + 1,
                  `the picture the full width: ${frame.width} beside ${column}`);
        assert.ok(b.Fire.bottom <= viewport.height && b.Fire.bottom >= 0.85 * viewport.height,
                  `Fire at the bottom: ${JSON.stringify(b.Fire)}`);
      }
      await TapButton(page, 'End game');
      await TapButton(page, 'Yes');
      await WaitForEvent(page, 0, 'screen', {name: 'score'});
      await WaitForKeyWait(page);
      await TapButton(page, 'Options');
      await PassGate(page);
      await WaitForEvent(page, 0, 'screen', {name: 'menu'});
      assert.deepEqual(await Small(page), [], `${name}: small controls in the menu`);
      for (const [label, r] of Object.entries(await Boxes(page))) {
        assert.ok(r.left >= 0 && r.top >= 0 && r.right <= viewport.width &&
                  r.bottom <= viewport.height, `${name}: the menu's ${label} on the screen`);
      }
      await Shot(page, `phone-${name}-menu`);
      await page.locator('#record-gate').tap();
      await PassGate(page);
      await page.locator('#record-summary').waitFor({timeout: 5000});
      assert.deepEqual(await Small(page), [], `${name}: small controls in the grown-ups' view`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });
});
