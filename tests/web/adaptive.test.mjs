// Adaptive practice on the page, in headless Chromium: ?adaptive=1 deals the problems from the
// player's games the page keeps, the same as the desktop program deals from the same games (what
// it chooses is the native tests' to check), or as for a new player when there are none or the
// record cannot be reached, and says so; shows the asked
// problem's answer over the picture after a miss for two seconds; and gorbel.script() lists the
// problems dealt so that the desktop program replays the run exactly without any record.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle), GORBEL_BINARY (native gorbel),
// GORBEL_DATA_DIR, GORBEL_GAMES_TO_RECORD (gorbel_games_to_record, which writes the page's
// games into a desktop record); GORBEL_SHOTS (optional): a folder for screenshots of the page.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {IsolatedContext, StartBrowser, WaitForEvent, WaitForGameTime, WaitForKeyWait} from './browser.mjs';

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

// Six days of games of every fact, as the page keeps them: each fact asked twice a game and
// found at once, but those of the table `weak`, missed every day.
function Games(player, weak) {
  const games = [];
  const two = (n) => String(n).padStart(2, '0');
  for (let day = 6; day >= 1; --day) {
    const d = new Date(Date.now() - day * 86400000);
    d.setHours(10, 0, 0, 0);
    const facts = {};
    const tally = (known) => ({shown: 2, hit: known ? 2 : 1, firedAtWrongly: 0,
                               reachedBuilding: known ? 0 : 1, asked: 2, found: known ? 2 : 1,
                               firstChance: known ? 2 : 0, foundElsewhere: 0, foundMs: [],
                               takenFor: {}});
    for (let b = 0; b <= 9; ++b) {
      for (let a = 0; a <= 9; ++a) {
        facts[`multiply ${a} ${b}`] = tally(b !== weak);
        if (b > 0) facts[`divide ${a * b} ${b}`] = tally(b !== weak);
      }
    }
    games.push({
      id: `seed-${player}-${day}`, uid: `seed-${player}-${day}`, player,
      startedUnix: Math.floor(d.getTime() / 1000),
      startedAt: `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} 10:00:00`,
      settings: {skill: 7, range: 9, minutes: 1, joystick: false, tables: '', ops: 'both'},
      ending: 'time', hits: 0, misses: 0, rounds: 1, playedMs: 60000, asksCounted: true, facts,
    });
  }
  return games;
}

// The games into the page's store, as the page keeps them.
async function StoreGames(page, games) {
  await page.evaluate((games) => new Promise((resolve, reject) => {
    const open = indexedDB.open('gorbel-qex-record', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('games', {keyPath: 'id'}).createIndex('player', 'player');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('games', 'readwrite');
      for (const game of games) tx.objectStore('games').put(game);
      tx.oncomplete = () => {
        open.result.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  }), games);
}

// Starts the program and a game as player, fires now and then, and returns the problems dealt,
// once there are `count`, with the notes shown meanwhile and the run's script (the program told
// to quit first).
async function ProblemsDealt(query, player, count, {games = null, init = null} = {}) {
  const context = await IsolatedContext(started.browser, started.url,
                                        {viewport: {width: 1000, height: 800}});
  await context.addInitScript((name) => localStorage.setItem('gorbel-qex-player', name), player);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  await page.goto(`${started.url}${query}`);
  await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
  if (games !== null) await StoreGames(page, games);
  await page.keyboard.press('Enter');
  await WaitForEvent(page, 0, 'screen', {name: 'title'}, 30000);
  const notes = await page.evaluate(() => GorbelQex.notes.list());
  await WaitForKeyWait(page);
  await page.keyboard.press('Enter');
  await WaitForEvent(page, 0, 'wanted');
  const Dealt = () => page.evaluate(() => gorbel.trace.filter((e) => e.ev === 'problem')
                                              .map((e) => JSON.parse(e.line)));
  for (let i = 0; i < 200 && (await Dealt()).length < count; ++i) {
    await page.keyboard.press('i');
    await WaitForGameTime(page, 300);
  }
  const problems = (await Dealt()).slice(0, count);
  assert.equal(problems.length, count, 'problems dealt');
  const from = await Length(page);
  await page.keyboard.press('Control+c');
  await WaitForEvent(page, from, 'exit', {status: 0});
  const script = await page.evaluate(() => gorbel.script());
  assert.deepEqual(errors, []);
  await context.close();
  return {problems, notes, script};
}

// The "# adaptive" lines of a script.
const AdaptiveLines = (script) => script.split('\n').filter((l) => l.startsWith('# adaptive '));

describe('adaptive practice on the page', {concurrency: false}, () => {
  // The wiring, not the rules (the native tests check what the scheduler chooses): the same
  // stored games deal the same problems on the page as in the desktop program.
  test('the page deals what the desktop program deals from the same stored games', async (t) => {
    if (started.skip) return t.skip(started.skip);
    assert.ok(process.env.GORBEL_GAMES_TO_RECORD, 'GORBEL_GAMES_TO_RECORD');
    const games = Games('Ana', 7);
    const ana = await ProblemsDealt('?ticks=4660&adaptive=1&minutes=2', 'Ana', 12, {games});
    // With games of her own, nothing says she plays as a new player.
    assert.equal(ana.notes.adaptive, undefined);
    const page = AdaptiveLines(ana.script);
    assert.ok(page.length >= 12, ana.script);

    // The same games in a desktop record, and the page's run played from it without its
    // "# adaptive" lines: the desktop program deals from the record.
    const gamesFile = join(workDir, 'games.json');
    const record = join(workDir, 'history.sqlite');
    const scriptFile = join(workDir, 'dealt.txt');
    const traceFile = join(workDir, 'dealt.jsonl');
    writeFileSync(gamesFile, JSON.stringify(games));
    execFileSync(process.env.GORBEL_GAMES_TO_RECORD, [gamesFile, record]);
    writeFileSync(scriptFile, ana.script.split('\n').filter((l) => !l.startsWith('# adaptive '))
                                  .join('\n'));
    execFileSync(kBinary, ['--headless', '--script', scriptFile, '--trace', traceFile, '--data',
                           kDataDir, '--history', record, '--player', 'Ana']);
    const native = readFileSync(traceFile, 'utf8').trim().split('\n').map((l) => JSON.parse(l))
                       .filter((e) => e.ev === 'problem')
                       .map((p) => `# adaptive ${p.first}${p.op === 'x' ? 'x' : '%'}${p.second}`);
    assert.deepEqual(page, native);
  });

  test('a record that cannot be reached plays as for a new player, and says so once', async (t) => {
    if (started.skip) return t.skip(started.skip);
    // An IndexedDB whose open never answers (as when another tab blocks it).
    const never = () => Object.defineProperty(window, 'indexedDB', {value: {open: () => ({})}});
    const {notes} = await ProblemsDealt('?ticks=4660&adaptive=1', 'Ana', 3, {init: never});
    assert.match(notes.adaptive || '', /^Adaptive practice: this browser's practice record cannot be read \(the browser did not open it within 3 seconds.*\); playing as for a new player\.$/);
    assert.equal(Object.values(notes).filter((n) => /new player/.test(n)).length, 1);
  });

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
    assert.match(notes.adaptive || '', /no games of no name in this browser's practice record yet; playing as for a new player/);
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
