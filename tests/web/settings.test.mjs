// Settings for a class on the page, in headless Chromium: the address's starting values and
// practice set (shown at the title, used by the game, written into gorbel.script() so that the
// desktop program replays the run exactly), a refused value as a visible note, the options
// menu's choices remembered in local storage for the next run, and ?classic ignoring them.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle), GORBEL_BINARY (native gorbel), GORBEL_DATA_DIR;
// GORBEL_SHOTS (optional): a folder for screenshots of the page.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {AnimationFrames, IsolatedContext, PassGate, StartBrowser, WaitForKeyWait,
        WaitForPictureAfter} from './browser.mjs';

// The bundle's served folder, as a school would serve it.
const kWebDir = process.env.GORBEL_WEB_SITE || process.env.GORBEL_WEB_DIR;
const kBinary = process.env.GORBEL_BINARY;
const kDataDir = process.env.GORBEL_DATA_DIR;
const kShots = process.env.GORBEL_SHOTS || '';

let browser = null;
let serverUrl = '';
let started = null;
let skipReason = '';
let workDir = '';

before(async () => {
  assert.ok(kWebDir && kBinary && kDataDir, 'GORBEL_WEB_DIR, GORBEL_BINARY, GORBEL_DATA_DIR');
  workDir = mkdtempSync(join(tmpdir(), 'gorbel-web-settings-'));
  if (kShots) mkdirSync(kShots, {recursive: true});
  started = await StartBrowser(kWebDir);
  ({browser, url: serverUrl, skip: skipReason} = started);
});

after(async () => {
  if (started) await started.Stop();
  if (workDir) rmSync(workDir, {recursive: true, force: true});
});

async function Open(context, query) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  page.errors = errors;
  await page.goto(`${serverUrl}?ticks=1000${query}`);
  await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
  return page;
}

// Waits for an event of the latest run, at or after index `from` of the trace.
async function WaitFor(page, from, ev, fields = {}) {
  const handle = await page.waitForFunction(([i, name, want]) => {
    const run = gorbel.runs.length - 1;
    for (const e of gorbel.trace.slice(i)) {
      if (e.ev !== name || e.run !== run) continue;
      const o = JSON.parse(e.line);
      if (Object.entries(want).every(([k, v]) => o[k] === v)) return o;
    }
    return null;
  }, [from, ev, fields], {timeout: 20000, polling: 10});
  return handle.jsonValue();
}

const Length = (page) => page.evaluate(() => gorbel.trace.length);

async function Shot(page, name) {
  if (kShots) await page.screenshot({path: join(kShots, `${name}.png`)});
}

// Opens the menu from the title, types the keys, and leaves it with option 5.
async function Menu(page, keys) {
  const from = await Length(page);
  await page.keyboard.press('Control+p');
  await PassGate(page);
  await WaitFor(page, from, 'screen', {name: 'menu'});
  // Each key once the menu waits for it (it empties the keyboard between its questions).
  let waits = await WaitForKeyWait(page);
  for (const k of keys) {
    await page.keyboard.press(k);
    waits = await WaitForKeyWait(page, waits);
  }
  await page.keyboard.press('5');
  await WaitFor(page, from, 'screen', {name: 'title'});
}

async function QuitGame(page) {
  const from = await Length(page);
  await page.keyboard.press('Enter');
  await WaitFor(page, from, 'wanted');
  await page.keyboard.press('Control+c');
  await WaitFor(page, from, 'exit', {status: 0});
  await page.waitForFunction(() => gorbel.state === 'ended');
}

describe('settings on the page', {concurrency: false}, () => {
  test('the address gives the starting values and the practice set; the run replays', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const context = await IsolatedContext(browser, serverUrl, {viewport: {width: 1000, height: 800}});
    const page = await Open(context, '&skill=3&range=6&minutes=1&tables=2,5&ops=multiply');
    const shown = page.locator('#starting-values');
    await page.keyboard.press('Enter');
    const startup = await WaitFor(page, 0, 'startup');
    assert.deepEqual(
        [startup.skill, startup.range, startup.minutes, startup.joystick, startup.tables, startup.ops],
        [3, 6, 1, false, '2,5', 'multiply']);
    await WaitFor(page, 0, 'screen', {name: 'title'});
    assert.equal(await shown.isVisible(), true);
    assert.equal(await shown.textContent(),
                 'Skill level 3, problem range 6, 1 minute a game, joystick off. ' +
                     'Practice: the 2 and 5 tables, multiplying only.');
    await WaitForKeyWait(page);
    await AnimationFrames(page, 2);
    await Shot(page, 'page-title');

    await page.keyboard.press('Control+p');
    await PassGate(page);
    await WaitFor(page, 0, 'screen', {name: 'menu'});
    assert.equal(await shown.isVisible(), false, 'shown only at the title');
    await page.keyboard.press('5');
    const from = await Length(page);
    await page.keyboard.press('Enter');
    await WaitFor(page, from, 'wanted');
    await WaitForPictureAfter(page, await page.evaluate(() => gorbel.trace[gorbel.trace.length - 1]));
    await Shot(page, 'page-play');
    await page.keyboard.press('Control+c');
    await WaitFor(page, from, 'exit', {status: 0});

    const problems = (await page.evaluate(() => gorbel.trace)).filter((e) => e.ev === 'problem')
                         .map((e) => JSON.parse(e.line));
    assert.ok(problems.length >= 3);
    for (const p of problems) {
      assert.equal(p.op, 'x');
      assert.ok([2, 5].includes(p.second) && p.first >= 0 && p.first <= 6, JSON.stringify(p));
    }
    // The page's script starts from the same values: the desktop program replays the run.
    const script = await page.evaluate(() => gorbel.script());
    assert.match(script, /^# ticks 1000\n# settings skill=3 range=6 minutes=1 joystick=n tables=2,5 ops=multiply\n/);
    const scriptFile = join(workDir, 'address.txt');
    const traceFile = join(workDir, 'address.jsonl');
    writeFileSync(scriptFile, script);
    execFileSync(kBinary, ['--headless', '--script', scriptFile, '--trace', traceFile, '--data', kDataDir]);
    const native = readFileSync(traceFile, 'utf8').trim().split('\n').map((l) => {
      const {t, ...rest} = JSON.parse(l);
      return rest;
    });
    const web = (await page.evaluate(() => gorbel.trace)).map((e) => {
      const {t, ...rest} = JSON.parse(e.line);
      return rest;
    });
    assert.deepEqual(web, native);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a long value in the address is read whole, and the values after it too', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const context = await IsolatedContext(browser, serverUrl, {viewport: {width: 1000, height: 800}});
    const page = await Open(context, `&tables=${'2,'.repeat(800)}5&ops=multiply&skill=3`);
    await page.keyboard.press('Enter');
    const startup = await WaitFor(page, 0, 'startup');
    assert.deepEqual([startup.tables, startup.ops, startup.skill], ['2,5', 'multiply', 3]);
    assert.deepEqual(Object.values(await page.evaluate(() => GorbelQex.notes.list())), []);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a refused value is a note naming the setting, the value and the accepted values, before ' +
       'the first key', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const context = await IsolatedContext(browser, serverUrl, {viewport: {width: 1000, height: 800}});
    const page = await Open(context, '&skill=12&ops=plus&range=3');
    const Notes = async () => Object.values(await page.evaluate(() => GorbelQex.notes.list()));
    // Said before the first key, for a teacher checking a link; and again as the run starts.
    await page.waitForFunction(() => Object.keys(GorbelQex.notes.list()).length === 2, null,
                               {timeout: 5000});
    const before = await Notes();
    assert.equal(await page.locator('#starting-values').textContent(),
                 'Skill level 7, problem range 3, 2 minutes a game, joystick off.');
    await page.keyboard.press('Enter');
    const startup = await WaitFor(page, 0, 'startup');
    assert.deepEqual([startup.skill, startup.range, startup.ops], [7, 3, 'both']);
    await WaitFor(page, 0, 'screen', {name: 'title'});
    const notes = await Notes();
    assert.deepEqual(notes, before);
    assert.deepEqual(notes, [
      'A setting in the page\'s address is not used: bad value \'12\' for skill; accepted: 1 to 9. ' +
          'The game starts with its own value.',
      'A setting in the page\'s address is not used: bad value \'plus\' for ops; accepted: both, ' +
          'multiply or divide. The game starts with its own value.',
    ]);
    assert.equal(await page.locator('#notes').isVisible(), true);
    await Shot(page, 'page-refused');
    await context.close();
  });

  test('the menu\'s choices are the next run\'s starting values; ?classic ignores them', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const context = await IsolatedContext(browser, serverUrl, {viewport: {width: 1000, height: 800}});
    let page = await Open(context, '');
    await page.keyboard.press('Enter');
    assert.equal((await WaitFor(page, 0, 'startup')).skill, 7);
    await WaitFor(page, 0, 'screen', {name: 'title'});
    assert.equal(await page.locator('#starting-values').isVisible(), false, 'the original: nothing shown');
    await Menu(page, ['1', '5', '3', '4']);
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('gorbel-qex.settings'))),
                     {skill: '5', minutes: '4'});
    await QuitGame(page);
    // The program's next run, and the page opened again, start from them.
    let from = await Length(page);
    await page.keyboard.press('Enter');
    const next = await WaitFor(page, from, 'startup');
    assert.deepEqual([next.skill, next.minutes], [5, 4]);
    await page.close();
    page = await Open(context, '&skill=2');
    await page.keyboard.press('Enter');
    const reopened = await WaitFor(page, 0, 'startup');
    assert.deepEqual([reopened.skill, reopened.minutes], [2, 4], 'the address over the remembered');
    await page.close();

    page = await Open(context, '&classic');
    await page.keyboard.press('Enter');
    const classic = await WaitFor(page, 0, 'startup');
    assert.deepEqual([classic.skill, classic.minutes], [7, 2]);
    await WaitFor(page, 0, 'screen', {name: 'title'});
    await Menu(page, ['1', '9']);
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('gorbel-qex.settings'))),
                     {skill: '5', minutes: '4'}, '?classic remembers nothing');
    await context.close();
  });
});
