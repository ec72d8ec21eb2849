// A child playing on a phone or a tablet, held either way, and the grown-up who hands it over:
// no tap lands on a control it was not meant for, the problems can be read, nothing slides away
// in play, Fire has room round it, and what the page says to the grown-up is on the screen.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle), GORBEL_BINARY (native
// gorbel), GORBEL_DATA_DIR; GORBEL_WEB_SHOTS, a folder, keeps screenshots there.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {AssertPageReplays, kLaptop, kPhone, OpenGame, PassGate, StartBrowser, WaitForEvent,
        WaitForKeyWait, Watch} from './browser.mjs';

const kSite = process.env.GORBEL_WEB_SITE;
const kBinary = process.env.GORBEL_BINARY;
const kDataDir = process.env.GORBEL_DATA_DIR;
const kShots = process.env.GORBEL_WEB_SHOTS;

// A touch screen of the given size.
const Touch = (width, height) => ({...kPhone, viewport: {width, height}});
const kUpright = Touch(390, 844);
const kOnItsSide = Touch(844, 390);
const kSmall = Touch(320, 480);
const kTabletUpright = {...Touch(820, 1180), deviceScaleFactor: 2};
const kTabletOnItsSide = {...Touch(1180, 820), deviceScaleFactor: 2};

let started = null;
let workDir = '';

before(async () => {
  assert.ok(kSite && kBinary && kDataDir, 'GORBEL_WEB_SITE, GORBEL_BINARY, GORBEL_DATA_DIR');
  workDir = mkdtempSync(join(tmpdir(), 'gorbel-web-phone-'));
  started = await StartBrowser(kSite);
});

after(async () => {
  if (started) await started.Stop();
  if (workDir) rmSync(workDir, {recursive: true, force: true});
});

const Open = (options, query) => OpenGame(started.browser, started.url, options, query);
const Length = (page) => page.evaluate(() => gorbel.trace.length);
const Name = (device) => `${device.viewport.width}x${device.viewport.height}`;
async function Shot(page, name) {
  if (kShots) await page.screenshot({path: join(kShots, `${name}.png`)});
}
const Box = (page, selector) => page.locator(selector).first().evaluate(
    (e) => e.getBoundingClientRect().toJSON());

// A finger down at (x, y), held `ms`, moved by (dx, dy) in steps meanwhile, and lifted: a slow
// tap, or a swipe.
async function Finger(page, x, y, ms, dx = 0, dy = 0) {
  const cdp = await page.context().newCDPSession(page);
  const Send = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  await Send('touchStart', [{x, y}]);
  const kSteps = 6;
  for (let i = 1; i <= kSteps; ++i) {
    await page.waitForTimeout(ms / kSteps);
    if (dx || dy) await Send('touchMove', [{x: x + dx * i / kSteps, y: y + dy * i / kSteps}]);
  }
  await Send('touchEnd', []);
  await cdp.detach();
}

// The first tap starts the program; the next, at the title, starts play.
async function StartPlay(page, device = kUpright) {
  const Tap = (locator) => (device.hasTouch ? locator.tap() : locator.click());
  await Tap(page.locator('#frame'));
  await WaitForEvent(page, 0, 'screen', {name: 'title'});
  await WaitForKeyWait(page);
  await Tap(page.locator('#frame'));
  await WaitForEvent(page, 0, 'wanted');
}

// The visible controls (but `except`) with a part on the screen.
const Controls = (page, except) => page.evaluate((not) => [...document.querySelectorAll(
    'button, input, summary, select, a')].filter((e) => e.getClientRects().length > 0 &&
                                                        !e.matches(not))
    .map((e) => ({name: e.id || e.textContent.trim(), r: e.getBoundingClientRect().toJSON()}))
    .filter(({r}) => r.bottom > 0 && r.top < innerHeight && r.right > 0 && r.left < innerWidth),
                                                except);

describe('on a phone', {concurrency: false}, () => {
  test('the first tap on Start, held, leaves the sound and the buttons as they were', async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const device of [kOnItsSide, Touch(740, 360), Touch(896, 414), Touch(932, 430), kUpright]) {
      const {context, page, errors} = await Open(device);
      const start = await Box(page, '#pad button.start');
      await Finger(page, start.x + start.width / 2, start.y + start.height / 2, 250);
      await WaitForEvent(page, 0, 'screen', {name: 'title'});
      await WaitForKeyWait(page);
      const look = await page.evaluate(() => ({
        muted: gorbel.audio.muted, sound: document.getElementById('sound').textContent,
        stored: localStorage.getItem('gorbel-qex.mute'), pad: !document.getElementById('pad').hidden,
        fullscreen: !!document.fullscreenElement, sheet: gorbel.sheet}));
      assert.deepEqual(look, {muted: false, sound: 'Sound: on', stored: null, pad: true,
                              fullscreen: false, sheet: ''}, Name(device));
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('the problems large beside a small picture, at each ship\'s height; hidden by a control',
       async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const [device, shown] of [[kUpright, true], [kOnItsSide, true], [kSmall, true],
                                   [kTabletUpright, false], [kLaptop, false]]) {
      const name = Name(device);
      const {context, page, errors} = await Open(device);
      const problems = {};
      await StartPlay(page, device);
      await page.waitForFunction(() => gorbel.labels.shown === true ||
                                       Object.keys(gorbel.labels.lanes).length === 0);
      for (const e of await page.evaluate(() => gorbel.trace.filter((e) => e.ev === 'problem')
                                                    .map((e) => JSON.parse(e.line)))) {
        problems[e.lane] = `${e.first}${e.op === '%' ? '\u00f7' : '\u00d7'}${e.second}`;
      }
      const frame = await Box(page, '#frame');
      // The picture's glyphs are 7 of its 200 rows.
      assert.equal(7 * frame.height / 200 < 16, shown, `${name}: glyphs ${7 * frame.height / 200}`);
      const labels = await page.evaluate(() => ({
        view: gorbel.labels,
        boxes: [...document.querySelectorAll('#labels .label')].filter((e) => !e.hidden)
            .map((e) => ({text: e.textContent, size: parseFloat(getComputedStyle(e).fontSize),
                          r: e.getBoundingClientRect().toJSON()})),
      }));
      if (!shown) {
        assert.deepEqual([labels.view.shown, labels.boxes.length], [false, 0], name);
        assert.equal(await page.locator('#big-problems').isVisible(), false, name);
        await context.close();
        continue;
      }
      assert.deepEqual(labels.view.lanes, problems, name);
      assert.equal(labels.boxes.length, 3, name);
      const byTop = [...labels.boxes].sort((a, b) => a.r.top - b.r.top);
      assert.deepEqual(byTop.map((b) => b.text), [problems[1], problems[2], problems[3]],
                       `${name}: lanes top to bottom`);
      for (const b of labels.boxes) {
        assert.ok(b.size >= 24, `${name}: ${b.text} at ${b.size} px`);
        assert.ok(b.r.right <= frame.left && b.r.left >= 0, `${name}: ${b.text} beside the picture`);
        assert.ok(b.r.top >= frame.top - 8 && b.r.bottom <= frame.bottom + 8,
                  `${name}: ${b.text} at the picture's height`);
      }
      if (device === kUpright) {
        await Shot(page, 'phone-item2-big-problems');
      }
      // Paused, they are gone with the picture's problems.
      await page.locator('#pause-button').tap();
      assert.equal(await page.locator('#labels .label:visible').count(), 0, `${name}: paused`);
      await page.locator('#frame').tap();
      // The control hides them, and the page remembers it.
      await page.locator('#big-problems').click();
      assert.equal(await page.locator('#big-problems').textContent(), 'Big problems: off');
      assert.equal(await page.locator('#labels').isVisible(), false, name);
      await page.reload();
      await page.waitForFunction(() => gorbel.ready);
      assert.equal(await page.locator('#big-problems').textContent(), 'Big problems: off');
      assert.equal(await page.locator('#labels').isVisible(), false, `${name}: after a reload`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('in play nothing scrolls: a swipe on the picture, on Fire or above it', async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const device of [kUpright, kOnItsSide, kSmall]) {
      const name = Name(device);
      const {context, page, errors} = await Open(device);
      await StartPlay(page);
      const fire = await Box(page, '#pad button.fire');
      const frame = await Box(page, '#frame');
      const Scrolled = () => page.evaluate(() => [scrollY, document.getElementById('side').scrollTop]);
      for (const [where, x, y] of [['the picture', frame.x + frame.width / 2, frame.y + frame.height / 2],
                                   ['Fire', fire.x + fire.width / 2, fire.y + fire.height / 2],
                                   ['above Fire', fire.x + fire.width / 2, fire.y - 30]]) {
        for (const dy of [-250, 250]) {
          await Finger(page, x, y, 200, 0, dy);
          assert.deepEqual(await Scrolled(), [0, 0], `${name}: a swipe of ${dy} on ${where}`);
        }
      }
      if (device === kUpright) {
        // Paused, what is below can be scrolled to.
        await page.locator('#pause-button').tap();
        await page.mouse.move(fire.x + fire.width / 2, fire.y - 30);
        await page.mouse.wheel(0, 300);
        await page.waitForFunction(() => scrollY > 0, null, {timeout: 5000});
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('no control within 24 px of Fire', async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const device of [kUpright, kOnItsSide, kSmall, kTabletUpright, kTabletOnItsSide]) {
      const name = Name(device);
      const {context, page, errors} = await Open(device);
      await StartPlay(page);
      const fire = await Box(page, '#pad button.fire');
      for (const {name: control, r} of await Controls(page, '.fire')) {
        const apart = Math.max(r.left - fire.right, fire.left - r.right, r.top - fire.bottom,
                               fire.top - r.bottom);
        assert.ok(apart >= 24, `${name}: ${control} ${apart} px from Fire`);
      }
      assert.ok(fire.bottom <= device.viewport.height, `${name}: Fire on the screen`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('at the title and the score screen a tap round the picture is a key', async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const [device, x, y] of [[kUpright, 195, 560], [kOnItsSide, 20, 200]]) {
      const name = Name(device);
      const {context, page, errors} = await Open(device);
      await page.locator('#frame').tap();
      await WaitForEvent(page, 0, 'screen', {name: 'title'});
      await WaitForKeyWait(page);
      await page.touchscreen.tap(x, y);
      await WaitForEvent(page, 0, 'screen', {name: 'play'});
      await page.locator('#end-button').tap();
      await page.locator('#end-yes').tap();
      const score = await WaitForEvent(page, 0, 'screen', {name: 'score'});
      await WaitForKeyWait(page);
      const from = await Length(page);
      await page.touchscreen.tap(x, y);
      await WaitForEvent(page, from, 'screen', {name: 'play'});
      // The tap and no other: nothing was clicked on the way.
      assert.equal(await page.evaluate(() => gorbel.sheet), '', name);
      assert.ok(score);
      assert.deepEqual(errors, []);
      await Replays(page, `tap-round-${name}`);
      await context.close();
    }
  });

  test('"Buttons: off" hides the buttons upright', async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const device of [kUpright, kTabletUpright, kSmall]) {
      const {context, page, errors} = await Open(device);
      await page.locator('#buttons').click();
      assert.equal(await page.locator('#buttons').textContent(), 'Buttons: off');
      assert.equal(await page.locator('#pad').isVisible(), false, Name(device));
      await page.locator('#buttons').click();
      assert.equal(await page.locator('#pad').isVisible(), true, Name(device));
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('notes for the grown-up on the first screen, with Start, and no row cut at the bottom',
       async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const device of [kUpright, kOnItsSide, kSmall]) {
      const name = Name(device);
      const {context, page, errors} = await Open(device, '?ticks=3000&skill=42');
      await page.locator('#notes p').first().waitFor();
      const h = device.viewport.height;
      const note = await Box(page, '#notes');
      const start = await Box(page, '#pad button.start');
      assert.ok(note.bottom <= h && note.top >= 0, `${name}: the note on the screen`);
      assert.ok(start.bottom <= h, `${name}: Start on the screen`);
      // A picture to tap for a child who does not read yet, behind Start and in it.
      const pictures = await page.evaluate(() => ['#overlay', '#pad button.start'].map(
          (s) => getComputedStyle(document.querySelector(s)).backgroundImage));
      assert.ok(pictures.every((p) => /icon-256\.png/.test(p)), `${name}: ${pictures}`);
      if (device !== kOnItsSide) {
        const controls = await Box(page, '#controls');
        assert.ok(controls.top >= h || controls.bottom <= h, `${name}: the controls cut`);
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('the answer after a miss covers no ship on a small screen', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(kSmall);
    await StartPlay(page);
    await page.evaluate(() => GorbelQex.notes.answer('7 X 8 = 56'));
    const answer = await Box(page, '#answer');
    const labels = await page.evaluate(() => [...document.querySelectorAll('#labels .label')]
        .map((e) => e.getBoundingClientRect().toJSON()));
    const frame = await Box(page, '#frame');
    // The top lane's ship is in the picture's top quarter.
    assert.ok(answer.top >= frame.top + frame.height / 4, JSON.stringify({answer, frame}));
    for (const r of labels) {
      assert.ok(answer.top >= r.bottom || answer.bottom <= r.top || answer.left >= r.right,
                'over a problem');
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
});

const Replays = (page, name) => AssertPageReplays(page, kBinary, kDataDir, workDir, name);

describe('the grown-up', {concurrency: false}, () => {
  test('after Escape, Space is the game\'s again', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(kLaptop);
    await page.keyboard.press('Enter');
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    await WaitForKeyWait(page);
    // To the record's gate by the keyboard, and back out of it.
    await page.locator('#record-gate').focus();
    await page.keyboard.press('Enter');
    await page.locator('#gate').waitFor();
    await page.keyboard.press('Escape');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'record-gate');
    const from = await Length(page);
    await page.keyboard.press(' ');  // goes on from the pause the sheet left
    await page.keyboard.press(' ');
    await WaitForEvent(page, from, 'screen', {name: 'play'});
    assert.equal(await page.evaluate(() => gorbel.sheet), '');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('Options in the score screen\'s first second, past the gate: the run replays',
       async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const ms of [770, 850, 920]) {
      const {context, page, errors} = await Open(kLaptop);
      await page.keyboard.press('Enter');
      await WaitForEvent(page, 0, 'screen', {name: 'title'});
      await WaitForKeyWait(page);
      await page.keyboard.press('x');
      await WaitForEvent(page, 0, 'wanted');
      await page.keyboard.press('t');
      const score = await WaitForEvent(page, 0, 'screen', {name: 'score'});
      await page.waitForFunction((at) => performance.now() >= at, score.real + ms, {polling: 5});
      await page.keyboard.press('Control+p');
      await Watch(page, 400);  // the grown-up reads the gate past the end of the first second
      await PassGate(page);
      await WaitForEvent(page, 0, 'screen', {name: 'menu'});
      await Replays(page, `options-${ms}`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('a player named in the grown-ups\' view is shown playing; the view\'s Close in sight',
       async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(kUpright);
    await page.locator('#record-gate').click();
    await PassGate(page);
    await page.locator('#record-summary').waitFor();
    const close = await Box(page, '#record-close');
    assert.ok(close.top >= 0 && close.bottom <= 844, `Close on the screen: ${JSON.stringify(close)}`);
    await page.fill('#record-player', 'Ana');
    await page.locator('#record-player').press('Tab');
    await page.locator('#record-close').click();
    assert.equal(await page.locator('#playing-as').textContent(), 'Playing as Ana \u00b7 all tables');
    assert.equal(await page.locator('#playing-as').isVisible(), true);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the names of a roster are never broken inside a word', async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const device of [kSmall, kUpright]) {
      const {context, page, errors} = await Open(
          device, '?ticks=3000&players=Ana,Bartholomew,Maximiliana Oakes,Wilhelmina Featherstone');
      await page.locator('#who').waitFor({state: 'visible'});
      const broken = await page.evaluate(() => [...document.querySelectorAll('#who .names button')]
          .flatMap((b) => {
            const text = b.firstChild;
            let at = 0;
            return text.textContent.split(' ').filter((word) => {
              const r = document.createRange();
              r.setStart(text, at);
              r.setEnd(text, at + word.length);
              at += word.length + 1;
              return new Set([...r.getClientRects()].map((box) => Math.round(box.top))).size > 1;
            });
          }));
      assert.deepEqual(broken, [], Name(device));
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('the first letters typed reach a name by its base letter', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(
        kLaptop, '?ticks=3000&players=' + encodeURIComponent('Ana,\u00c9lodie,\u00d6mer,\u00c5sa,\u0141ukasz'));
    await page.locator('#who').waitFor({state: 'visible'});
    const Focused = () => page.evaluate(() => document.activeElement.textContent);
    for (const [key, name] of [['e', '\u00c9lodie'], ['o', '\u00d6mer'], ['l', '\u0141ukasz'],
                               ['a', 'Ana']]) {
      await Watch(page, 1100);  // a pause: the letter starts a new search
      await page.keyboard.press(key);
      assert.equal(await Focused(), name, key);
    }
    await page.keyboard.press('a');  // the same letter again: the next name with it
    assert.equal(await Focused(), '\u00c5sa');
    assert.deepEqual(errors, []);
    await context.close();
  });
});
