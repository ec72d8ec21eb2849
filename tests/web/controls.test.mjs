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

import {AssertPageReplays, OpenGame, StartBrowser, WaitForEvent} from './browser.mjs';

const kSite = process.env.GORBEL_WEB_SITE;
const kBinary = process.env.GORBEL_BINARY;
const kDataDir = process.env.GORBEL_DATA_DIR;
const kShots = process.env.GORBEL_WEB_SHOTS;
const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true,
                isMobile: true};
const kLaptop = {viewport: {width: 1366, height: 657}};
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
    await page.waitForTimeout(300);
  }
  assert.fail('no shot hit');
}

describe('the page around the game', {concurrency: false}, () => {
  test('one End game tap right after a hit ends the game; the score picture comes on time',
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
         await TapButton(page, 'End game');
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
         // game's schedule has it.
         const pictures = await page.evaluate(() => gorbel.pictures);
         const first = pictures.find((p) => Math.abs(p.t - score.t) < 0.002);
         assert.ok(first, `a picture at ${score.t} ms: ${JSON.stringify(pictures.slice(-4))}`);
         assert.ok(first.real - first.due <= kFrameMs,
                   `the score picture came ${(first.real - first.due).toFixed(1)} ms after its time`);
         const next = pictures.find((p) => p.t > score.t + 0.002);
         assert.ok(next && next.t - score.t >= 900, `the scores at ${score.t} stood alone for the score pause: ${JSON.stringify(pictures.filter((p) => p.t >= score.t - 100).slice(0, 5))}`);
         t.diagnostic(`End game tapped ${(tapped - hit.real).toFixed(0)} ms after the hit; the ` +
                      `score picture ${(first.real - first.due).toFixed(1)} ms from its time`);
         assert.deepEqual(errors, []);
         await Replays(page, 'end-after-hit');
         await context.close();
       });
});
