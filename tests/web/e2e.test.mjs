// The browser build played in headless Chromium, checked against the desktop program: the run's
// input, as the page recorded it, is replayed by the native gorbel in its headless mode, and
// the two traces and the pictures must agree.
//
// Environment: GORBEL_WEB_DIR (the web build), GORBEL_WEB_SITE (its served bundle), GORBEL_BINARY
// (native gorbel), GORBEL_DATA_DIR.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {AnimationFrames, AssertPictureLayout, AssertSameTrace, IsolatedContext, PassGate,
        StartBrowser, WaitForEvent as WaitForPageEvent, WaitForKeyWait, WaitForPictureAfter,
        WaitForShotOver} from './browser.mjs';

const kWebDir = process.env.GORBEL_WEB_DIR;
const kSite = process.env.GORBEL_WEB_SITE;
const kBinary = process.env.GORBEL_BINARY;
const kDataDir = process.env.GORBEL_DATA_DIR;
const kTicks = 1000;
const kWidth = 320;
const kHeight = 200;
const kToneUnitMs = 1000 * 2048 / 1193182;  // 1/32 of a clock tick

// The page is shown the test's fakes before its own script runs: a gamepad whose south button
// the test holds, and a record of every oscillator the page makes.
function PageFakes() {
  window.__pad = {pressed: false};
  Object.defineProperty(navigator, 'getGamepads', {
    configurable: true,
    value: () => [{
      id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [],
      buttons: [{pressed: window.__pad.pressed, value: window.__pad.pressed ? 1 : 0}],
    }],
  });
  window.__oscillators = [];
  const create = BaseAudioContext.prototype.createOscillator;
  BaseAudioContext.prototype.createOscillator = function() {
    const osc = create.call(this);
    const record = {type: '', frequency: 0, start: null, stop: null, now: null};
    window.__oscillators.push(record);
    const start = osc.start.bind(osc);
    const stop = osc.stop.bind(osc);
    osc.start = (when) => {
      record.type = osc.type;
      record.frequency = osc.frequency.value;
      record.start = when;
      record.now = osc.context.currentTime;  // the audio clock when the tone was started
      return start(when);
    };
    osc.stop = (when) => {
      record.stop = when;
      return stop(when);
    };
    return osc;
  };
  window.__prevented = [];
  window.addEventListener('keydown', (e) => window.__prevented.push([e.key, e.defaultPrevented]));
}

function DiffCount(a, b, x0, y0, x1, y1) {
  let n = 0;
  for (let y = y0; y <= y1; ++y) {
    for (let x = x0; x <= x1; ++x) {
      const i = 4 * (y * kWidth + x);
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
    }
  }
  return n;
}

function CountColor(a, rgb, x0, y0, x1, y1) {
  let n = 0;
  for (let y = y0; y <= y1; ++y) {
    for (let x = x0; x <= x1; ++x) {
      const i = 4 * (y * kWidth + x);
      if (a[i] === rgb[0] && a[i + 1] === rgb[1] && a[i + 2] === rgb[2]) ++n;
    }
  }
  return n;
}

const kBrown = [0xAA, 0x55, 0x00];  // pixel value 3 with colours (0, 0)

let browser = null;
let serverUrl = '';
let started = null;
let page = null;
let skipReason = '';
let workDir = '';
const pageErrors = [];
// Pictures taken of the canvas, to compare with the desktop's at the same emulated time.
const snapshots = [];

async function Trace(from = 0) {
  return page.evaluate((i) => gorbel.trace.slice(i), from);
}

async function TraceLength() {
  return page.evaluate(() => gorbel.trace.length);
}

function WaitForEvent(from, ev, match = {}, timeout = 20000) {
  return WaitForPageEvent(page, from, ev, match, timeout);
}

async function CanvasPixels() {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    }
    return {real: performance.now(), data: btoa(text)};
  });
}

async function DecodePng(file) {
  const base64 = readFileSync(file).toString('base64');
  const data = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    let text = '';
    for (let i = 0; i < d.length; i += 8192) {
      text += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
    }
    return btoa(text);
  }, base64);
  return Buffer.from(data, 'base64');
}

// Takes the canvas now; `regions` are compared later with the desktop's picture.
async function Snapshot(name, regions) {
  const shot = await CanvasPixels();
  const last = (await page.evaluate(() => gorbel.trace[gorbel.trace.length - 1]));
  // Real time = base + emulated time: the latest event gives the base closely enough, as the
  // compared regions stand still for a while.
  const t = shot.real - (last.real - last.t);
  snapshots.push({name, t, data: Buffer.from(shot.data, 'base64'), regions, run: last.run});
  return Buffer.from(shot.data, 'base64');
}

// Replays run `run` of the page with the headless program (the native gorbel, or the web
// build's node/gorbel.js with node); returns its trace lines and the pictures it took at the
// snapshots' times.
async function Replay(run, program) {
  const script = await page.evaluate((r) => gorbel.script(r), run);
  const lines = script.trim().split('\n');
  const shots = snapshots.filter((s) => s.run === run).map((s, i) => {
    const png = join(workDir, `${program}-run${run}-${i}.png`);
    lines.push(`${s.t.toFixed(3)} screenshot ${png}`);
    return {...s, png};
  });
  const header = lines.filter((l) => l.startsWith('#'));
  const events = lines.filter((l) => !l.startsWith('#'))
                     .map((l, i) => ({l, i, t: Number(l.split(' ')[0])}))
                     .sort((a, b) => a.t - b.t || a.i - b.i)
                     .map((e) => e.l);
  const scriptFile = join(workDir, `${program}-run${run}.txt`);
  const traceFile = join(workDir, `${program}-run${run}.jsonl`);
  writeFileSync(scriptFile, [...header, ...events].join('\n') + '\n');
  const args = ['--headless', '--script', scriptFile, '--trace', traceFile, '--data', kDataDir];
  const [command, commandArgs] =
      program === 'node' ? [process.execPath, [join(kWebDir, 'node', 'gorbel.js'), ...args]]
                         : [kBinary, args];
  try {
    execFileSync(command, commandArgs, {stdio: ['ignore', 'ignore', 'pipe']});
  } catch (err) {
    // A run that ends in a run-time error exits with status 1; its trace tells.
    if (err.status !== 1) throw err;
  }
  const trace = readFileSync(traceFile, 'utf8').trim().split('\n');
  return {trace, shots};
}

before(async () => {
  assert.ok(kWebDir && kBinary && kDataDir, 'GORBEL_WEB_DIR, GORBEL_BINARY, GORBEL_DATA_DIR');
  workDir = mkdtempSync(join(tmpdir(), 'gorbel-web-'));
  started = await StartBrowser(kSite);
  ({browser, url: serverUrl, skip: skipReason} = started);
  if (skipReason) return;
  const context = await IsolatedContext(browser, serverUrl, {viewport: {width: 1280, height: 900}});
  await context.addInitScript(PageFakes);
  page = await context.newPage();
  page.on('pageerror', (err) => pageErrors.push(err.message));
  await page.goto(`${serverUrl}?ticks=${kTicks}`);
  await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
});

after(async () => {
  if (started) await started.Stop();
  if (workDir) rmSync(workDir, {recursive: true, force: true});
});

describe('the page', {concurrency: false}, () => {
  test('waits for a key, shows the title, and scales the picture crisply', async (t) => {
    if (skipReason) return t.skip(skipReason);
    assert.equal(await page.evaluate(() => gorbel.state), 'waiting');
    assert.equal(await page.locator('#overlay').isVisible(), true);
    assert.equal(await page.locator('#overlay-text').textContent(), 'Press a key or tap to start');
    assert.equal(await TraceLength(), 0, 'nothing runs before the first key');

    // A 4:3 screen, as large as the room allows.
    await AssertPictureLayout(page, [4, 3]);

    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#overlay').isVisible(), false);
    await WaitForEvent(0, 'screen', {name: 'title'});
    await WaitForKeyWait(page);
    await AnimationFrames(page, 2);
    await Snapshot('title', [[0, 0, 319, 199]]);
    assert.equal(await page.evaluate(() => gorbel.keys.length), 0, 'the starting key is no game key');
  });

  test('a key starts the game: the status line and the wanted answer are drawn', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const from = await TraceLength();
    await page.keyboard.press('x');
    await WaitForPictureAfter(page, await WaitForEvent(from, 'wanted'));
    const shot = await Snapshot('play', [[0, 184, 191, 191], [228, 130, 243, 136]]);
    // "HITS   O      MISSES   O" in brown on black; the answer's glyphs too.
    assert.ok(CountColor(shot, kBrown, 0, 184, 31, 191) > 20, 'HITS is written');
    assert.ok(CountColor(shot, kBrown, 112, 184, 159, 191) > 20, 'MISSES is written');
    assert.ok(CountColor(shot, kBrown, 228, 130, 243, 136) > 5, 'the wanted answer is shown');
  });

  test('fire: the shot hits, and the page keeps running meanwhile', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const trace = await Trace();
    const wanted = JSON.parse(trace.filter((e) => e.ev === 'wanted').at(-1).line);
    // The head faces lane 1 in frame 1, lane 2 in frames 2 and 4, lane 3 in frame 3.
    const frames = {1: [1], 2: [2, 4], 3: [3]}[wanted.lane];
    const from = await TraceLength();
    const head = await page.waitForFunction(([i, fs]) => {
      return gorbel.trace.slice(i).some((e) => e.ev === 'head' && fs.includes(JSON.parse(e.line).frame));
    }, [from, frames], {timeout: 10000, polling: 5});
    await head.dispose();
    await page.evaluate(() => {
      window.__ticks = [];
      window.__frames = [];
      window.__ticker = setInterval(() => __ticks.push(performance.now()), 10);
      const frame = (now) => {
        __frames.push(now);
        window.__raf = requestAnimationFrame(frame);
      };
      window.__raf = requestAnimationFrame(frame);
    });
    await page.keyboard.press('Space');
    const fire = await WaitForEvent(from, 'fire');
    assert.equal(fire.fields.hit, true, JSON.stringify(fire.fields));
    const next = await WaitForEvent(from, 'wanted');
    const timing = await page.evaluate(([start, end]) => {
      clearInterval(__ticker);
      cancelAnimationFrame(__raf);
      const gaps = (list) => {
        const inside = list.filter((x) => x >= start && x <= end);
        let gap = 0;
        for (let i = 1; i < inside.length; ++i) gap = Math.max(gap, inside[i] - inside[i - 1]);
        return {count: inside.length, gap};
      };
      return {ticks: gaps(__ticks), frames: gaps(__frames)};
    }, [fire.real - 200, next.real]);
    const shotMs = next.real - (fire.real - 200);
    assert.ok(shotMs > 600, `the shot is a long effect (${shotMs} ms)`);
    // Bounds a busy machine keeps: a page held for the shot would go without for all of it.
    assert.ok(timing.frames.gap < 300, `animation frames kept coming: ${JSON.stringify(timing)}`);
    assert.ok(timing.ticks.gap < 300, `timers kept running: ${JSON.stringify(timing)}`);
    assert.ok(timing.frames.count >= shotMs / 100, JSON.stringify(timing));
    t.diagnostic(`shot of ${shotMs.toFixed(0)} ms: ${timing.frames.count} animation frames ` +
                 `(longest gap ${timing.frames.gap.toFixed(1)} ms), ${timing.ticks.count} timer ` +
                 `ticks (longest gap ${timing.ticks.gap.toFixed(1)} ms)`);
    await WaitForPictureAfter(page, next);
    await Snapshot('after the hit', [[0, 184, 191, 191], [228, 130, 243, 136]]);
  });

  test('30 seconds of play keep the desktop pace, also through a crash', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const from = await TraceLength();
    await page.evaluate(() => {
      window.__frames = [];
      const frame = (now) => {
        __frames.push(now);
        window.__raf = requestAnimationFrame(frame);
      };
      window.__raf = requestAnimationFrame(frame);
    });
    const start = await page.evaluate(() => performance.now());
    // 30 s of the game's clock (real time on a page that keeps its schedule).
    const startT = await page.evaluate(() => gorbel.trace[gorbel.trace.length - 1].t);
    await page.waitForFunction((t0) => gorbel.trace[gorbel.trace.length - 1].t >= t0 + 30000,
                               startT, {timeout: 120000, polling: 50});
    const end = await page.evaluate(() => performance.now());
    const frames = await page.evaluate(() => {
      cancelAnimationFrame(__raf);
      return __frames;
    });
    const events = (await Trace(from)).filter((e) => e.real >= start && e.real <= end);
    const count = (name) => events.filter((e) => e.ev === name).length;
    // The same window in emulated time: real = base + t.
    const bases = events.map((e) => e.real - e.t);
    const base = Math.min(...bases);
    const spread = Math.max(...bases) - base;
    // A busy machine may hold the page up to past the limit (250 ms) once or twice.
    assert.ok(spread < 1000, `the schedule did not drift: base moved ${spread} ms`);

    // The desktop pace: a pass every 8 ms; at skill 7 the head steps at passes 1, 45, 90 and
    // 135 of a cycle of 181, so the third and fourth steps come 360 ms after the one before.
    const heads = events.filter((e) => e.ev === 'head');
    const sweepSteps = [];
    for (let i = 1; i < heads.length; ++i) {
      const frame = JSON.parse(heads[i].line).frame;
      if (frame === 3 || frame === 4) sweepSteps.push([heads[i].t - heads[i - 1].t, heads[i].real - heads[i - 1].real]);
    }
    assert.ok(sweepSteps.length > 30, `head steps: ${sweepSteps.length}`);
    for (const [emulated, real] of sweepSteps) {
      // Times are milliseconds as floating point, so 360 may come out as 359.9999999999982.
      assert.ok(Math.abs(emulated - 360) < 1e-6, `a head step took ${emulated} ms of the game's time`);
      assert.ok(Math.abs(real - 360) < 300, `a head step came after ${real} ms`);
    }
    const meanReal = sweepSteps.reduce((s, x) => s + x[1], 0) / sweepSteps.length;
    assert.ok(Math.abs(meanReal - 360) < 5 + spread / 10, `mean head step ${meanReal} ms`);

    // Counted on the page's clock, the events of 30 s are those the desktop has in 30 s.
    const all = await Trace(from);
    const t0 = start - base;
    const t1 = end - base;
    const expected = (name) => all.filter((e) => e.ev === name && e.t >= t0 && e.t <= t1).length;
    for (const name of ['head', 'advance']) {
      assert.ok(Math.abs(count(name) - expected(name)) <= 1 + Math.ceil(spread / 360),
                `${name}: ${count(name)} on the page, ${expected(name)} at the desktop pace`);
    }
    t.diagnostic(`30 s on the page: ${count('head')} head steps (desktop pace ${expected('head')}), ` +
                 `${count('advance')} ship advances (${expected('advance')}); mean head step ` +
                 `${meanReal.toFixed(2)} ms; schedule spread ${spread.toFixed(2)} ms`);
    // About 20 ship advances in 30 s of the game's time at skill 7 (fewer while a building falls).
    assert.ok(expected('advance') >= 15 && expected('advance') <= 21,
              `advances: ${expected('advance')}`);

    // A ship reached the buildings: the crash is the longest effect of all.
    const attack = events.find((e) => e.ev === 'attack');
    assert.ok(attack, 'a building fell within the 30 s');
    const round = events.find((e) => e.ev === 'round' && e.real > attack.real);
    assert.ok(round && round.t - attack.t > 1000, 'the crash lasts over a second');
    let gap = 0;
    const inside = frames.filter((x) => x >= attack.real && x <= round.real);
    for (let i = 1; i < inside.length; ++i) gap = Math.max(gap, inside[i] - inside[i - 1]);
    assert.ok(gap < 300 && inside.length > 10,
              `animation frames during the crash: ${inside.length}, longest gap ${gap} ms`);
    t.diagnostic(`crash of ${(round.t - attack.t).toFixed(0)} ms: ${inside.length} animation ` +
                 `frames, longest gap ${gap.toFixed(1)} ms`);
  });

  test('T ends the game; Ctrl-P at the score screen opens the menu', async (t) => {
    if (skipReason) return t.skip(skipReason);
    let from = await TraceLength();
    await page.keyboard.press('t');
    await WaitForEvent(from, 'screen', {name: 'score'});
    await WaitForKeyWait(page);  // the score screen throws keys away for a second
    from = await TraceLength();
    await page.keyboard.press('Control+p');
    await PassGate(page);
    await WaitForEvent(from, 'screen', {name: 'menu'});
    await WaitForKeyWait(page);
    await AnimationFrames(page, 2);
    await Snapshot('menu', [[0, 0, 319, 199]]);
    // The menu stands still: the canvas is not drawn again (in half a second of watching).
    const presents = await page.evaluate(() => gorbel.presents);
    await AnimationFrames(page, 30);
    assert.equal(await page.evaluate(() => gorbel.presents), presents);
  });

  test('keys reach the game as PC keys; the page keeps the browser from acting on them',
       async (t) => {
         if (skipReason) return t.skip(skipReason);
         const kExtended = 256;
         // The menu takes only 1..5, so none of these change anything. (F1, P and M are the page's:
         // help, pause and sound, as in the window.)
         const pressed = [
           ['a', 97], ['Shift+A', 65], ['Control+c', 3], ['Control+w', 23], ['Control+p', 16],
           ['Enter', 13], ['Escape', 27], ['Backspace', 8], ['Space', 32],
           ['F2', kExtended + 60], ['F10', kExtended + 68], ['ArrowUp', kExtended + 72],
           ['ArrowDown', kExtended + 80], ['ArrowLeft', kExtended + 75],
           ['ArrowRight', kExtended + 77], ['Home', kExtended + 71], ['End', kExtended + 79],
           ['PageUp', kExtended + 73], ['PageDown', kExtended + 81],
           ['Insert', kExtended + 82], ['Delete', kExtended + 83],
           ['Alt+a', null], ['Control+Shift+X', null],
         ];
         for (const [key, value] of pressed) {
           const before = await page.evaluate(() => [gorbel.keys.length, __prevented.length]);
           await page.keyboard.press(key);
           const [keys, prevented] = await page.evaluate(
               ([k, p]) => [gorbel.keys.slice(k), __prevented.slice(p)], before);
           assert.deepEqual(keys, value === null ? [] : [value], key);
           const own = prevented.filter(([k]) => !['Shift', 'Control', 'Alt'].includes(k));
           assert.equal(own.length, 1, key);
           assert.equal(own[0][1], value !== null, `${key}: default prevented`);
         }

         // Layouts, as the browser reports them: a German Z on the Y key, Ctrl with a Cyrillic
         // letter, AltGr for @; F5 keeps reloading the page; keys the PC lacks are dropped.
         const dispatched = [
           [{key: 'z', code: 'KeyY'}, 122, true],
           [{key: '\u0441', code: 'KeyC', ctrlKey: true}, 3, true],
           [{key: '@', code: 'KeyQ', ctrlKey: true, altKey: true, modifierAltGraph: true}, 64, true],
           [{key: 'F5', code: 'F5'}, kExtended + 63, false],
           [{key: '\u00e9', code: 'Digit2'}, null, false],
         ];
         for (const [init, value, prevent] of dispatched) {
           const result = await page.evaluate((i) => {
             const n = gorbel.keys.length;
             const e = new KeyboardEvent('keydown', {...i, bubbles: true, cancelable: true});
             window.dispatchEvent(e);
             return {keys: gorbel.keys.slice(n), prevented: e.defaultPrevented};
           }, init);
           assert.deepEqual(result.keys, value === null ? [] : [value], init.key);
           assert.equal(result.prevented, prevent, `${init.key}: default prevented`);
         }

         // A key held down repeats.
         const n = await page.evaluate(() => gorbel.keys.length);
         await page.keyboard.down('x');
         await page.keyboard.down('x');
         await page.keyboard.down('x');
         await page.keyboard.up('x');
         assert.deepEqual(await page.evaluate((i) => gorbel.keys.slice(i), n), [120, 120, 120]);
         assert.equal(await page.evaluate(() => gorbel.screen), 'menu');
       });

  test('the gamepad button is joystick button 1: it starts a game and fires', async (t) => {
    if (skipReason) return t.skip(skipReason);
    let from = await TraceLength();
    await page.keyboard.press('4');
    await page.keyboard.press('y');
    await WaitForEvent(from, 'setting', {name: 'joystickControl', value: true});
    from = await TraceLength();
    await page.keyboard.press('5');
    await WaitForEvent(from, 'screen', {name: 'title'});
    await WaitForKeyWait(page);
    from = await TraceLength();
    await page.evaluate(() => { __pad.pressed = true; });
    await WaitForEvent(from, 'screen', {name: 'play'});
    // Held down, the button fires as soon as the game samples it in play.
    const fire = await WaitForEvent(from, 'fire');
    await page.evaluate(() => { __pad.pressed = false; });
    assert.ok(fire.t > 0);
    await WaitForShotOver(page);
    from = await TraceLength();
    await page.keyboard.press('t');
    await WaitForEvent(from, 'screen', {name: 'score'});
    await WaitForKeyWait(page);
    from = await TraceLength();
    await page.keyboard.press('Control+p');
    await PassGate(page);
    await WaitForEvent(from, 'screen', {name: 'menu'});
    from = await TraceLength();
    await page.keyboard.press('4');
    await page.keyboard.press('n');
    await WaitForEvent(from, 'setting', {name: 'joystickControl', value: false});
    await page.keyboard.press('5');
    await WaitForEvent(from, 'screen', {name: 'title'});
  });

  test('Ctrl-C quits: the page says so, and the run matches the desktop', async (t) => {
    if (skipReason) return t.skip(skipReason);
    let from = await TraceLength();
    await WaitForKeyWait(page);
    await page.keyboard.press('Enter');
    await WaitForEvent(from, 'wanted');
    from = await TraceLength();
    await page.keyboard.press('Control+c');
    await WaitForEvent(from, 'exit', {status: 0});
    await page.waitForFunction(() => gorbel.state === 'ended');
    assert.equal(await page.locator('#overlay').isVisible(), true);
    assert.equal(await page.locator('#overlay-title').textContent(), 'Game ended');
    assert.equal(await page.locator('#overlay-text').textContent(), 'Press a key or tap to play again');
    assert.equal(await page.locator('#message').textContent(), '');

    const {trace, shots} = await Replay(0, 'native');
    const web = (await Trace()).filter((e) => e.run === 0).map((e) => e.line);
    AssertSameTrace(web, trace);
    // The node build of the headless game writes the same pictures (through its own PNG
    // writer) as the desktop program.
    const onNode = await Replay(0, 'node');
    AssertSameTrace(onNode.trace, trace);
    for (const [i, s] of shots.entries()) {
      const png = await DecodePng(s.png);
      for (const [x0, y0, x1, y1] of s.regions) {
        assert.equal(DiffCount(s.data, png, x0, y0, x1, y1), 0,
                     `${s.name}: canvas and desktop picture differ in (${x0},${y0})-(${x1},${y1})`);
      }
      const nodePng = await DecodePng(onNode.shots[i].png);
      assert.equal(DiffCount(nodePng, png, 0, 0, kWidth - 1, kHeight - 1), 0, `${s.name} on node`);
    }
  });

  test('the speaker: square tones on the audio clock, in order, each after the one before, one ' +
       'pitch sounding on as one',
       async (t) => {
         if (skipReason) return t.skip(skipReason);
         const audio = await page.evaluate(() => ({
           state: gorbel.audio.state,
           oscillators: __oscillators,
         }));
         // Running, or asleep after a while without a tone.
         assert.ok(['running', 'suspended'].includes(audio.state), audio.state);
         const tones = (await Trace()).filter((e) => e.run === 0 && e.ev === 'tone')
                           .map((e) => ({t: e.t, ...JSON.parse(e.line)}));
         assert.ok(tones.length > 50, `tones: ${tones.length}`);
         // PlayTone waited for the tone in progress: the next one joins on without a gap, unless
         // the page came to it only after that tone had ended (a busy machine); one of the same
         // pitch that joins on is the same oscillator sounding on.
         const Follows = (i) => i > 0 &&
             Math.abs(tones[i].t - (tones[i - 1].t + tones[i - 1].units * kToneUnitMs)) < 0.002;
         let next = 0;
         for (const [k, o] of audio.oscillators.entries()) {
           if (next >= tones.length) break;
           const first = next;
           const name = `the sound of tone ${first}`;
           let units = tones[next++].units;
           const lasts = (o.stop - o.start) * 1000;
           while (next < tones.length && Follows(next) && tones[next].freq === tones[first].freq &&
                  units * kToneUnitMs < lasts - 0.01) {
             units += tones[next++].units;
           }
           assert.equal(o.type, 'square');
           assert.equal(o.frequency, tones[first].freq, name);
           assert.ok(Math.abs(lasts - units * kToneUnitMs) < 0.01, `${name} lasts ${units} units`);
           if (k === 0) continue;
           const prev = audio.oscillators[k - 1];
           assert.ok(o.start >= prev.stop - 1e-9, `${name} starts after the one before`);
           if (Follows(first) && prev.stop >= o.now) {
             assert.ok(Math.abs(o.start - prev.stop) < 1e-9, `${name} follows on`);
           }
         }
         assert.equal(next, tones.length, 'every tone sounded');
       });

  test('a key plays again; a run-time error shows on the canvas and under it', async (t) => {
    if (skipReason) return t.skip(skipReason);
    let from = await TraceLength();
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => gorbel.state), 'running');
    await WaitForEvent(from, 'startup');
    await WaitForEvent(from, 'screen', {name: 'title'});
    await WaitForKeyWait(page);
    from = await TraceLength();
    await page.keyboard.press('x');
    await WaitForEvent(from, 'wanted');
    const trace = await Trace(from);
    const wanted = JSON.parse(trace.filter((e) => e.ev === 'wanted').at(-1).line);
    const answers = {};
    for (const e of trace.filter((e) => e.ev === 'problem')) {
      const p = JSON.parse(e.line);
      answers[p.lane] = p.answer;
    }
    // Fire at a ship with another answer: a miss, whose ship advance sounds its tones before
    // the game reads a key again. A Ctrl-Break pressed during the shot then ends the program.
    const wrong = [1, 2, 3].find((lane) => answers[lane] !== wanted.value);
    const frames = {1: [1], 2: [2, 4], 3: [3]}[wrong];
    const head = await page.waitForFunction(([i, fs]) => {
      return gorbel.trace.slice(i).some((e) => e.ev === 'head' && fs.includes(JSON.parse(e.line).frame));
    }, [from, frames], {timeout: 10000, polling: 5});
    await head.dispose();
    const before = Buffer.from((await CanvasPixels()).data, 'base64');
    const fired = await TraceLength();
    await page.keyboard.press('Space');
    // Once the shot's first tone has come (not after a fixed time: taken together with the
    // space, the break would come first and be read as a key).
    await WaitForEvent(fired, 'tone');
    await page.keyboard.press('Control+Pause');
    const error = await WaitForEvent(from, 'error');
    assert.equal(error.fields.message, '*Break');
    await page.waitForFunction(() => gorbel.state === 'ended');
    assert.equal(await page.evaluate(() => gorbel.exitStatus), 1);
    assert.match(await page.locator('#message').textContent(), /\*Break/);
    assert.equal(await page.locator('#overlay').isVisible(), false, 'the message stays in view');
    await AnimationFrames(page, 2);
    // The shot ended at its tones, before it drew anything: left of the gorbel's head, what
    // changed is "*Break" on a new text row, its six cells from column 1.
    const shot = Buffer.from((await CanvasPixels()).data, 'base64');
    const changedRows = new Set();
    let changedRight = 0;
    for (let y = 0; y < kHeight; ++y) {
      for (let x = 0; x < 170; ++x) {
        if (DiffCount(before, shot, x, y, x, y) === 0) continue;
        changedRows.add(y >> 3);
        if (x >= 48) ++changedRight;
      }
    }
    assert.equal(changedRows.size, 1, `text rows changed: ${[...changedRows]}`);
    assert.equal(changedRight, 0, 'only six cells changed');
    const row = [...changedRows][0];
    assert.ok(CountColor(shot, kBrown, 0, 8 * row, 47, 8 * row + 7) > 30, '*Break is written');

    const replay = await Replay(1, 'native');
    const web = (await Trace()).filter((e) => e.run === 1).map((e) => e.line);
    AssertSameTrace(web, replay.trace);
    assert.deepEqual(pageErrors, []);
  });
});
