// The practice record of the browser page, in headless Chromium: a game played on the page gives
// the same facts.csv and games.csv as gorbel report gives for the same input replayed on the
// desktop; the record exported is read by gorbel report and imported by another page; a name
// set in one tab reaches the others, and a record deleted in one discards its game in progress
// in all; the view opens when the record cannot be reached; games kept by an older page are
// still shown and exported; a game cut off by leaving the page is kept; the grown-ups' view
// opens only past its gate and offers the CSV files.
//
// Environment: GORBEL_WEB_DIR (the built page), GORBEL_BINARY (native gorbel), GORBEL_DATA_DIR,
// SHOTS_DIR (optional: screenshots of the view).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';


// gorbel report's CSV text, without the byte-order mark its files begin with (checked here).
// games.csv without its last column, the device: the desktop's report names this computer for
// the games of its own record, the page's view leaves its own games' device unsaid.
function WithoutDevice(lines) {
  return lines.map((l) => l.replace(/,[^,]*$/, ''));
}

function ReadCsv(path) {
  const text = readFileSync(path, 'utf8');
  assert.ok(text.startsWith('\ufeff'), path + ' has no byte-order mark');
  return text.slice(1);
}
import {IsolatedContext, PassGate, StartBrowser, WaitForGameTime, WaitForKeyWait,
        WaitForShotOver} from '../web/browser.mjs';

const kWebDir = process.env.GORBEL_WEB_DIR;
const kBinary = process.env.GORBEL_BINARY;
const kDataDir = process.env.GORBEL_DATA_DIR;
const shots = process.env.SHOTS_DIR;

let browser = null;
let serverUrl = '';
let started = null;
let skip = '';
let work = '';
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'gorbel-record-'));
  started = await StartBrowser(kWebDir);
  ({browser, url: serverUrl, skip} = started);
});
after(async () => {
  if (started) await started.Stop();
  if (work) rmSync(work, {recursive: true, force: true});
});

async function NewPage(viewport = {width: 1280, height: 900}) {
  const context = await IsolatedContext(browser, serverUrl, {viewport});
  await context.addInitScript(() => {
    if (!localStorage.getItem('gorbel-qex-player')) localStorage.setItem('gorbel-qex-player', 'Kim');
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  return {context, page, errors};
}

async function WaitFor(page, ev, from = 0) {
  await page.waitForFunction(([name, i]) => gorbel.trace.slice(i).some((e) => e.ev === name),
                             [ev, from], {timeout: 30000, polling: 20});
}

// Starts the program and a game, presses the fire key `shots` times 700 ms of the game's time
// apart (a hit throws away the keys typed during it, so some may not fire); returns the shots
// fired.
async function PlayShots(page, shots) {
  await page.goto(`${serverUrl}?ticks=2024`);
  await page.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  await page.keyboard.press('Enter');
  await WaitFor(page, 'screen');
  await WaitForKeyWait(page);
  await page.keyboard.press('x');
  await WaitFor(page, 'wanted');
  for (let i = 0; i < shots; ++i) {
    await WaitForGameTime(page, 700);
    await page.keyboard.press(' ');
  }
  await WaitForShotOver(page);
  const fired = await page.evaluate(() => gorbel.events.fire || 0);
  assert.ok(fired > 0);
  return fired;
}

test('a game on the page gives the facts.csv and games.csv the desktop gives for its input', async (t) => {
  if (skip) return t.skip(skip);
  const {page, errors} = await NewPage();
  await PlayShots(page, 6);
  await page.keyboard.press('t');
  await page.waitForFunction(() => gorbel.record.saved === 1, null, {timeout: 10000});
  const csv = await page.evaluate(() => gorbel.record.csv());

  // The same input, replayed by the desktop program into its own record.
  const script = join(work, 'page.script');
  writeFileSync(script, await page.evaluate(() => gorbel.script()));
  const history = join(work, 'desktop.sqlite');
  execFileSync(kBinary, ['--headless', '--script', script, '--data', kDataDir, '--history', history,
                         '--player', 'Kim', '--until-ms', '60000']);
  execFileSync(kBinary, ['report', '--history', history, '--player', 'Kim', '--out', work]);
  // The same files, byte for byte; the games' rows but for the time of day each was played.
  assert.equal(csv.facts, ReadCsv(join(work, 'facts.csv')));
  assert.ok(csv.facts.split('\n').length > 4, csv.facts);
  const desktopGames = ReadCsv(join(work, 'games.csv')).split('\n');
  const pageGames = csv.games.split('\n');
  assert.equal(pageGames.length, 3, csv.games);
  assert.match(pageGames[1], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,/);
  desktopGames[1] = pageGames[1].slice(0, 19) + desktopGames[1].slice(19);
  assert.deepEqual(WithoutDevice(pageGames), WithoutDevice(desktopGames));
  assert.match(pageGames[1], /,n,$/);
  assert.match(desktopGames[1], /,n,[^,]+$/);

  // The view shows the game's facts in the grids, in the colours of the report.
  await page.setViewportSize({width: 390, height: 844});
  await page.locator('#record-gate').click();
  await PassGate(page);
  await page.locator('#record-summary').waitFor({timeout: 5000});
  // Each fact asked has its cell, marked with its standing in facts.csv; the others are blank.
  const marks = await page.$$eval('table.record-grid', (tables) => {
    const out = {};
    tables.forEach((t, g) => [...t.rows].slice(1).forEach((r) => [...r.cells].slice(1).forEach((c, col) => {
      const row = Number(r.cells[0].textContent);
      const mark = c.querySelector('b');
      if (mark) out[g === 0 ? `${row} x ${col}` : `${row * col} / ${row}`] = mark.textContent;
    })));
    return out;
  });
  const kMarks = {'not known': 'N', 'learning': 'L', 'known': 'K', 'too few': '?'};
  const judged = Object.fromEntries(csv.facts.trim().split('\n').slice(1).map((l) => l.split(','))
      .filter((f) => f[13] !== 'not asked').map((f) => [f[0], kMarks[f[13]]]));
  assert.ok(Object.keys(judged).length > 0, csv.facts);
  assert.deepEqual(marks, judged);
  if (shots) await page.screenshot({path: join(shots, 'record-phone-game.png')});
  assert.deepEqual(errors, []);
  await page.context().close();
});

// Headless runs at six paces (hits, wrong shots, ships lost, games ended by the clock, by T and
// by lost buildings), as tests/record_page/record_games.sh plays them, record into the desktop's
// record and write their traces; and gorbel report of that record. Made once.
let desktop = null;
function DesktopGames() {
  if (desktop) return desktop;
  const history = join(work, 'traced.sqlite');
  const traces = [];
  for (const [i, pace] of [610, 770, 900, 1130, 1370, 1690].entries()) {
    const n = i + 1;
    const lines = ['1000 key space'];
    for (let at = 1500; at < 118000; at += pace) lines.push(`${at} key i`);
    lines.push('119000 key t', '121000 end');
    const script = join(work, `traced${n}.script`);
    writeFileSync(script, lines.join('\n') + '\n');
    const trace = join(work, `traced${n}.trace`);
    execFileSync(kBinary, ['--headless', '--script', script, '--ticks', String(n * 977), '--data', kDataDir,
                           '--history', history, '--player', 'Kim', '--trace', trace]);
    traces.push(...readFileSync(trace, 'utf8').split('\n').filter((l) => l));
  }
  const out = join(work, 'traced');
  execFileSync(kBinary, ['report', '--history', history, '--player', 'Kim', '--out', out]);
  const facts = ReadCsv(join(out, 'facts.csv'));
  const games = ReadCsv(join(out, 'games.csv')).trim().split('\n');
  assert.ok(games.length > 3, games.join('\n'));
  assert.match(facts, /,(known|learning|not known),/);
  desktop = {history, traces, out, facts, games};
  return desktop;
}

// A page of its own (another browser) with the desktop's games fed to it as its program would
// hand over their trace, before it is started.
async function PageWithDesktopGames(viewport) {
  const {traces, games} = DesktopGames();
  const opened = await NewPage(viewport);
  const {page} = opened;
  await page.goto(`${serverUrl}?ticks=7`);
  await page.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  await page.evaluate((lines) => lines.forEach((l) => GorbelQex.TraceLine(l)), traces);
  await page.waitForFunction((n) => gorbel.record.saved === n, games.length - 1, {timeout: 10000});
  return opened;
}

async function OpenView(page) {
  await page.locator('#record-gate').click();
  await PassGate(page);
  await page.locator('#record h2').waitFor({timeout: 5000});
  await page.locator('#record-summary').waitFor({timeout: 5000});
}

test('the desktop\'s trace fed to the page gives gorbel report\'s files and standings', async (t) => {
  if (skip) return t.skip(skip);
  const {out, facts, games} = DesktopGames();
  const {page, context, errors} = await PageWithDesktopGames();
  const csv = await page.evaluate(() => gorbel.record.csv());
  assert.equal(csv.facts, facts);
  // The games' rows but for the time of day each was recorded.
  const day = (rows) => rows.map((r) => r.slice(19));
  assert.deepEqual(WithoutDevice(day(csv.games.trim().split('\n'))), WithoutDevice(day(games)));
  // The view's weakest facts are the report's.
  await page.locator('#record-gate').click();
  await PassGate(page);
  await page.locator('#record-summary').waitFor({timeout: 5000});
  const report = readFileSync(join(out, 'report.html'), 'utf8');
  const reported = [...report.matchAll(/<ol class="weakest">([\s\S]*?)<\/ol>/g)].flatMap((m) =>
    [...m[1].matchAll(/<li>(.*?)<\/li>/g)].map((li) => li[1].replace(/<[^>]+>/g, '').replace(/&amp;/g, '&')));
  const weakest = await page.$$eval('#record-weakest li', (items) => items.map((i) => i.textContent));
  assert.ok(reported.length > 0, report);
  assert.deepEqual(weakest, reported);
  // And what its note says of the marks and the rules.
  const note = report.match(/<p class="note">(.*?)<\/p>/)[1].replace(/&amp;/g, '&');
  assert.equal(await page.locator('#record-note').textContent(), note);
  if (shots) await page.screenshot({path: join(shots, 'record-view.png'), fullPage: true});
  assert.deepEqual(errors, []);
  await context.close();
});

test('the record exported is read by gorbel report, alone and in a folder, and imported elsewhere adds only what that page lacks', async (t) => {
  if (skip) return t.skip(skip);
  const {games} = DesktopGames();
  const played = games.length - 1;
  const {page, context, errors} = await PageWithDesktopGames({width: 390, height: 844});
  const csv = await page.evaluate(() => gorbel.record.csv());
  await OpenView(page);
  // A short id of this browser, kept; or a name a grown-up gives it.
  const device = await page.inputValue('#record-device');
  assert.match(device, /^[a-z0-9]{6}$/);
  await page.fill('#record-device', 'Room 4/b');
  await page.locator('#record-device').press('Enter');
  let download = page.waitForEvent('download');
  await page.click('#record-export');
  const exported = await download;
  const today = await page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });
  assert.equal(exported.suggestedFilename(), `gorbel-qex-record-Room_4_b-${today}.jsonl`);
  const file = join(work, exported.suggestedFilename());
  await exported.saveAs(file);
  await page.locator('#record-transfer').waitFor();
  assert.equal(await page.locator('#record-transfer').textContent(),
               `Exported ${played} games of 1 player as ${exported.suggestedFilename()}.`);
  if (shots) {
    await page.locator('#record-transfer').scrollIntoViewIfNeeded();
    await page.screenshot({path: join(shots, 'record-phone-export.png')});
  }
  const lines = readFileSync(file, 'utf8').split('\n');
  assert.equal(JSON.parse(lines[0]).device, 'Room 4/b');
  assert.equal(new Set(lines.slice(1, -1).map((l) => JSON.parse(l).uid)).size, played);

  // gorbel report reads the export alone, and a folder of it and its copy, counting each game once.
  const alone = join(work, 'from-export');
  execFileSync(kBinary, ['report', '--history', file, '--player', 'kim', '--out', alone], {stdio: 'pipe'});
  assert.equal(ReadCsv(join(alone, 'facts.csv')), csv.facts);
  // Each game of the export the device it names; the page's own view leaves it unsaid.
  const fromExport = ReadCsv(join(alone, 'games.csv')).trim().split('\n');
  assert.deepEqual(WithoutDevice(fromExport), WithoutDevice(csv.games.trim().split('\n')));
  assert.ok(fromExport.slice(1).every((l) => l.endsWith(',n,Room 4/b')), fromExport.join('\n'));
  const folder = join(work, 'stick');
  mkdirSync(folder);
  copyFileSync(file, join(folder, 'tablet.jsonl'));
  copyFileSync(file, join(folder, 'tablet again.jsonl'));
  const said = execFileSync(kBinary, ['report', '--class', '--history', folder, '--out', join(work, 'class')],
                            {encoding: 'utf8'});
  assert.match(said, new RegExp(`${played} games found in more than one record counted once`));
  assert.match(readFileSync(join(work, 'class', 'class.csv'), 'utf8'), new RegExp(`\nKim,${played},`));

  // Imported into another browser's page: every game added, then none; a damaged file adds nothing.
  const other = await NewPage({width: 390, height: 844});
  await other.page.goto(`${serverUrl}?ticks=7`);
  await other.page.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  await OpenView(other.page);
  const Import = async (path) => {
    const before = await other.page.locator('#record-transfer').count() ?
        await other.page.locator('#record-transfer').textContent() : '';
    await other.page.setInputFiles('#record-import-file', path);
    await other.page.waitForFunction((b) => {
      const p = document.getElementById('record-transfer');
      return p && p.textContent !== b;
    }, before);
    return other.page.locator('#record-transfer').textContent();
  };
  assert.equal(await Import(file), `${exported.suggestedFilename()}: added ${played} games (Kim ${played}), skipped 0 games this browser has already.`);
  assert.equal(await Import(join(folder, 'tablet.jsonl')), `tablet.jsonl: added 0 games, skipped ${played} games this browser has already.`);
  // A game the file holds twice is said as such, not as one this browser has.
  const twice = [...lines];
  const head = JSON.parse(twice[0]);
  head.games += 1;
  twice[0] = JSON.stringify(head);
  twice.splice(2, 0, twice[1]);
  writeFileSync(join(work, 'twice.jsonl'), twice.join('\n'));
  assert.equal(await Import(join(work, 'twice.jsonl')), `twice.jsonl: added 0 games, skipped ${played} games this browser has already, and 1 game the file holds twice (taken once).`);
  const damaged = join(work, 'damaged.jsonl');
  const broken = [...lines];
  broken[2] = broken[2].slice(0, 40);
  writeFileSync(damaged, broken.join('\n'));
  assert.match(await Import(damaged), /^damaged\.jsonl cannot be imported: line 3: damaged: .*\. Nothing was added\.$/);
  if (shots) {
    await other.page.locator('#record-transfer').scrollIntoViewIfNeeded();
    await other.page.screenshot({path: join(shots, 'record-phone-import.png')});
  }
  assert.equal(await other.page.locator('#record-summary').textContent(),
               await page.locator('#record-summary').textContent());
  assert.deepEqual(await other.page.evaluate(() => gorbel.record.csv()), csv);

  // A third device joins through the class record folder (a folder the browser can write, here
  // one in memory): its own file written there, the other device's file read, a note left alone.
  const third = await NewPage({width: 390, height: 844});
  await third.page.goto(`${serverUrl}?ticks=7`);
  await third.page.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  await third.page.evaluate((text) => {
    const files = new Map([['gorbel-qex-record-computer.jsonl', text], ['notes.txt', 'x']]);
    window.classFolder = files;
    const Handle = (name) => ({
      kind: 'file', name,
      getFile: async () => new File([files.get(name)], name),
      createWritable: async () => {
        let written = '';
        return {write: async (d) => void (written += d), close: async () => void files.set(name, written)};
      },
    });
    window.showDirectoryPicker = async () => ({
      getFileHandle: async (name) => Handle(name),
      entries: async function* () {
        for (const name of [...files.keys()]) yield [name, Handle(name)];
      },
    });
  }, readFileSync(file, 'utf8'));
  await OpenView(third.page);
  await third.page.fill('#record-device', 'tablet 2');
  await third.page.locator('#record-device').press('Enter');
  await third.page.click('#record-folder');
  await third.page.waitForFunction(() => /class folder/.test(
      (document.getElementById('record-transfer') || {}).textContent || ''));
  assert.equal(await third.page.locator('#record-transfer').textContent(),
               `Saved 0 games as gorbel-qex-record-tablet_2.jsonl in the class folder; read 1 ` +
               `other device's file, ${played} games added.`);
  const written = await third.page.evaluate(() => window.classFolder.get('gorbel-qex-record-tablet_2.jsonl'));
  assert.equal(JSON.parse(written.split('\n')[0]).device, 'tablet 2');
  assert.equal(await third.page.evaluate(() => window.classFolder.get('notes.txt')), 'x');
  assert.deepEqual(await third.page.evaluate(() => gorbel.record.csv()), csv);
  // Where the browser cannot write a folder, the file to put there, named for the device.
  await third.page.evaluate(() => void (window.showDirectoryPicker = undefined));
  download = third.page.waitForEvent('download');
  await third.page.click('#record-folder');
  assert.equal((await download).suggestedFilename(), 'gorbel-qex-record-tablet_2.jsonl');
  assert.deepEqual([...errors, ...other.errors, ...third.errors], []);
  await third.context.close();
  await other.context.close();
  await context.close();
});

test('a name set in one tab reaches the others, and deleting a record discards its game in progress in every tab', async (t) => {
  if (skip) return t.skip(skip);
  const {context, page: a, errors} = await NewPage({width: 390, height: 844});
  const fired = await PlayShots(a, 2);
  assert.ok(fired > 0);
  const b = await context.newPage();
  await b.goto(`${serverUrl}?ticks=7`);
  await b.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  await OpenView(b);
  assert.match(await b.locator('#record-who').textContent(), /^Recording the games played here as Kim, in every tab of this browser\.$/);
  await b.fill('#record-player', 'Ana');
  await b.locator('#record-player').press('Enter');
  // The tab in a game records it, as far as it was played, under the new name.
  await a.waitForFunction(() => gorbel.record.player === 'Ana');
  const Kept = (page) => page.evaluate(() => Object.keys(localStorage)
      .filter((k) => k.startsWith('gorbel-qex-record-current:')).map((k) => JSON.parse(localStorage[k]).player));
  assert.deepEqual(await Kept(a), ['Ana']);
  await b.waitForFunction(() => / as Ana, /.test(document.getElementById('record-who').textContent));
  if (shots) await b.screenshot({path: join(shots, 'record-phone-tabs.png'), fullPage: false});

  // Deleted in the second tab: the first tab's game in progress is not saved, neither when it ends
  // nor when the tab closes.
  b.once('dialog', (d) => d.accept());
  await b.click('#record-forget');
  await a.waitForFunction(() => gorbel.record.discarded === 1);
  assert.deepEqual(await Kept(a), []);
  await a.bringToFront();
  // Left for the other tab, the game paused: a key goes on (and does not reach it).
  if (await a.evaluate(() => gorbel.paused)) {
    await a.keyboard.press('x');
    await a.waitForFunction(() => !gorbel.paused);
  }
  await a.keyboard.press('t');
  await a.waitForFunction(() => gorbel.screen === 'score', null, {timeout: 20000});
  await a.close({runBeforeUnload: true});
  await b.reload();
  await b.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  const stored = await b.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('gorbel-qex-record');
    open.onsuccess = () => {
      const all = open.result.transaction('games').objectStore('games').getAll();
      all.onsuccess = () => resolve(all.result.length);
    };
  }));
  assert.equal(stored, 0);
  assert.equal(await b.evaluate(() => gorbel.record.player), 'Ana');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the view opens when the browser never answers the record\'s open, and says it cannot be reached', async (t) => {
  if (skip) return t.skip(skip);
  const {context, page, errors} = await NewPage({width: 390, height: 844});
  await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', {value: {open: () => ({})}}));
  await page.goto(`${serverUrl}?ticks=7`);
  await page.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  await page.locator('#record-gate').click();
  await PassGate(page);
  // At once, reading; within the deadline, what cannot be done.
  await page.locator('#record-who').waitFor({timeout: 1000});
  await page.locator('#record-unreachable').waitFor({timeout: 10000});
  assert.match(await page.locator('#record-unreachable').textContent(),
               /^The record cannot be reached now: the browser did not open it within 3 seconds; another tab or window may hold it\./);
  for (const id of ['record-export', 'record-import', 'record-forget', 'record-facts']) {
    assert.equal(await page.locator('#' + id).isDisabled(), true, id);
  }
  if (shots) await page.screenshot({path: join(shots, 'record-phone-unreachable.png'), fullPage: false});
  assert.deepEqual(errors, []);
  await context.close();
});

test('games kept by an older page are shown and exported, judged as older games', async (t) => {
  if (skip) return t.skip(skip);
  const {page, context, errors} = await NewPage();
  await page.goto(`${serverUrl}?ticks=7`);
  await page.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  // A game as the page kept it before it counted asks.
  await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('gorbel-qex-record', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('games', {keyPath: 'id'}).createIndex('player', 'player');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('games', 'readwrite');
      tx.objectStore('games').put({
        id: 'mold-1', player: 'Kim', startedUnix: 1797760800, startedAt: '2026-12-20 10:00:00',
        settings: {skill: 7, range: 9, minutes: 2, joystick: false, tables: '', ops: 'both'},
        ending: 'time', hits: 6, misses: 2, rounds: 1, playedMs: 120000,
        facts: {'multiply 7 8': {shown: 6, hit: 4, firedAtWrongly: 0, reachedBuilding: 1},
                'divide 56 7': {shown: 2, hit: 0, firedAtWrongly: 2, reachedBuilding: 0}},
      });
      tx.oncomplete = () => {
        open.result.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  }));
  const csv = await page.evaluate(() => gorbel.record.csv());
  assert.equal(csv.facts,
      'fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building,player,asked,found,' +
      'first_chance,median_ms,standing,confused_with\n' +
      '7 x 8,multiply,7,8,6,4,0,1,Kim,0,0,0,,learning,\n' +
      '56 / 7,divide,56,7,2,0,2,0,Kim,0,0,0,,too few,\n');
  // Kept before games said whether adaptive practice dealt them: not adaptive, device unsaid.
  assert.equal(csv.games.split('\n')[1], '2026-12-20 10:00:00,Kim,7,9,2,n,,both,time,1,6,2,120.0,n,');
  await page.locator('#record-gate').click();
  await PassGate(page);
  await page.locator('#record-summary').waitFor({timeout: 5000});
  // 7 x 8 is judged from the older game only, and the view says what the mark means.
  assert.equal(await page.locator('table.record-grid td[title^="7 × 8 = 56"] b').textContent(), 'L*');
  assert.match(await page.locator('#record-note').textContent(), /marked \* is judged from games recorded before/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a game cut off by leaving the page keeps what was played', async (t) => {
  if (skip) return t.skip(skip);
  const {page, context} = await NewPage();
  const fired = await PlayShots(page, 3);
  await page.goto(`${serverUrl}?ticks=2024`);
  await page.waitForFunction(() => gorbel.ready && gorbel.record.saved === 1, null, {timeout: 10000});
  const games = await page.evaluate(async () => (await gorbel.record.csv()).games);
  const last = games.trim().split('\n').pop().split(',');
  assert.equal(last[8], 'closed');
  assert.equal(Number(last[10]) + Number(last[11]), fired, games);
  await context.close();
});

test('the grown-ups view opens past the gate only, also on a phone', async (t) => {
  if (skip) return t.skip(skip);
  const {page, context, errors} = await NewPage({width: 390, height: 844});
  await page.goto(`${serverUrl}?ticks=7`);
  await page.waitForFunction(() => gorbel.ready, null, {timeout: 30000});
  const gate = page.locator('#record-gate');
  assert.doesNotMatch(await gate.textContent(), /hold|type|number/i, 'the button says no way in');
  // A wrong number asks another; Cancel, or Escape, closes the gate; neither opens the view.
  await gate.click();
  const first = await page.locator('#gate-words').textContent();
  await page.fill('#gate-answer', '12');
  await page.locator('#gate-answer').press('Enter');
  assert.equal(await page.locator('#gate-wrong').isVisible(), true);
  assert.notEqual(await page.locator('#gate-words').textContent(), first);
  if (shots) await page.screenshot({path: join(shots, 'gate-phone.png')});
  await page.click('#gate-cancel');
  await gate.click();
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#gate').count(), 0);
  assert.equal(await page.locator('#record').count(), 0);
  await gate.click();
  await PassGate(page);
  await page.locator('#record-summary').waitFor({timeout: 5000});
  assert.equal(await page.locator('table.record-grid').count(), 2);
  assert.equal(await page.locator('table.record-grid td').count(), 190);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
  // The name is typed into the view, not into the game.
  await page.fill('#record-player', 'Lee');
  await page.locator('#record-player').press('Enter');
  await page.locator('#record-player').blur();
  await page.waitForFunction(() => gorbel.record.player === 'Lee');
  assert.equal(await page.evaluate(() => gorbel.keys.length), 0);
  const download = page.waitForEvent('download');
  await page.click('#record-facts');
  const facts = await download;
  assert.equal(facts.suggestedFilename(), 'facts.csv');
  // With the byte-order mark, as gorbel report writes it, so a spreadsheet reads accents.
  const bytes = readFileSync(await facts.path());
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  if (shots) await page.screenshot({path: join(shots, 'record-phone.png'), fullPage: false});
  assert.deepEqual(errors, []);
  await context.close();
});
