// Who is playing, for a class, in headless Chromium: with ?players= the page asks before the
// game starts (large buttons tapped on a phone; the keyboard's arrows, first letters and Enter;
// "Someone else" typed, refused with a reason when it cannot be a name), the games go into the
// record under the name chosen and "Playing as" shows at the title; after each game it asks
// again (the last player lit), the next child's games recorded under their name and dealt from
// their record in adaptive practice; ?player=, ?classic and
// ?new_players=no as they say, a roster with a name twice refused as a note, and ?lock=1 said
// in the options menu.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle), GORBEL_BINARY, GORBEL_DATA_DIR;
// GORBEL_WEB_SHOTS, a folder, keeps screenshots there.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {kLaptop, kPhone, OpenGame, PassGate, StartBrowser, WaitForEvent} from './browser.mjs';

const kSite = process.env.GORBEL_WEB_SITE;
const kBinary = process.env.GORBEL_BINARY;
const kShots = process.env.GORBEL_WEB_SHOTS;

let started = null;

before(async () => {
  assert.ok(kSite, 'GORBEL_WEB_SITE');
  started = await StartBrowser(kSite);
});
after(async () => {
  if (started) await started.Stop();
});

const Open = (options, query) => OpenGame(started.browser, started.url, options, query);
const Length = (page) => page.evaluate(() => gorbel.trace.length);
const Names = (page) => page.locator('#who .names button').allTextContents();
const Focused = (page) => page.evaluate(() => document.activeElement.textContent);
async function Shot(page, name) {
  if (kShots) await page.screenshot({path: join(kShots, `${name}.png`)});
}

describe('who is playing', {skip: !kSite}, () => {
  test('on a phone: a tap on a name starts the game, recorded under that name', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(kPhone, '?ticks=3000&players=Ana,Ben,Cai&tables=7,8');
    await page.locator('#who').waitFor({state: 'visible'});
    await Shot(page, 'roster-phone');
    assert.deepEqual(await Names(page), ['Ana', 'Ben', 'Cai', 'Someone else']);
    for (const box of await page.locator('#who button').evaluateAll(
             (bs) => bs.map((b) => b.getBoundingClientRect().toJSON()))) {
      assert.ok(box.width >= 44 && box.height >= 44, JSON.stringify(box));
      assert.ok(box.right <= 390, 'a button leaves the phone\'s screen: ' + JSON.stringify(box));
    }
    // The game has not begun while it asks, taps elsewhere included.
    await page.mouse.click(5, 840);
    assert.equal(await Length(page), 0);
    assert.equal(await page.evaluate(() => gorbel.state), 'waiting');

    await page.locator('#who button', {hasText: 'Ben'}).tap();
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    assert.equal(await page.locator('#playing-as').textContent(),
                 'Playing as Ben \u00b7 tables 7, 8');
    assert.ok(await page.locator('#playing-as').isVisible());
    assert.match(await page.title(), /Playing as Ben/);
    await Shot(page, 'roster-phone-title');

    let from = await Length(page);
    await page.keyboard.press('Space');
    await WaitForEvent(page, from, 'head');
    assert.ok(!(await page.locator('#playing-as').isVisible()), 'shown in play');
    await page.keyboard.press('Space');
    await WaitForEvent(page, from, 'fire');
    from = await Length(page);
    await page.keyboard.press('t');
    await WaitForEvent(page, from, 'screen', {name: 'score'});
    await page.waitForFunction(() => gorbel.record.saved >= 1, null, {timeout: 20000});
    const csv = await page.evaluate(() => gorbel.record.csv());
    assert.match(csv.games, /,Ben,/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('with the keyboard: first letters, arrows, someone else typed and refused', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(kLaptop, '?ticks=3000&players=Ana,Ben,Bea,Cai');
    await page.locator('#who').waitFor({state: 'visible'});
    await Shot(page, 'roster-laptop');
    assert.equal(await Focused(page), 'Ana');
    await page.keyboard.press('b');
    assert.equal(await Focused(page), 'Ben');
    await page.keyboard.press('b');  // the same letter again: the next name with it
    assert.equal(await Focused(page), 'Bea');
    await page.keyboard.press('ArrowRight');
    assert.equal(await Focused(page), 'Cai');
    await page.keyboard.press('a');  // an arrow ends the letters typed before it
    assert.equal(await Focused(page), 'Ana');
    await page.keyboard.press('c');  // nothing starts "ac": the letter begins a new search
    assert.equal(await Focused(page), 'Cai');
    await page.keyboard.press('End');
    assert.equal(await Focused(page), 'Someone else');
    await page.keyboard.press('Enter');
    const input = page.locator('#who-name');
    await input.waitFor({state: 'visible'});
    await input.fill('x'.repeat(41));
    await page.keyboard.press('Enter');
    assert.match(await page.locator('#who .refusal').textContent(),
                 /^That name cannot be used: '.*' is longer than 40 characters\.$/);
    await input.fill('  bEA ');  // a name of the roster, typed again, is the roster's
    await page.keyboard.press('Enter');
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    assert.equal(await page.evaluate(() => gorbel.roster.player), 'Bea');
    assert.equal(await page.evaluate(() => gorbel.record.player), 'Bea');
    // At the end of the program it asks again before the next run.
    const from = await Length(page);
    await page.keyboard.press('Space');
    await WaitForEvent(page, from, 'head');
    await page.keyboard.press('Control+c');
    await page.waitForFunction(() => gorbel.state === 'ended');
    await page.keyboard.press('Space');
    await page.locator('#who').waitFor({state: 'visible'});
    assert.equal(await page.evaluate(() => gorbel.runs.length), 1);
    await page.keyboard.press('c');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => gorbel.runs.length === 2 && gorbel.roster.player === 'Cai');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('after each game it asks again: two children, each game under its own name', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(kLaptop, '?ticks=3000&players=Ana,Ben&adaptive=yes');
    const kPlays = () => gorbel.trace.filter((e) => e.ev === 'screen' &&
                                             JSON.parse(e.line).name === 'play').length;
    const Plays = () => page.evaluate(kPlays);
    // A game with a shot in it (so that it is recorded), ended with T.
    async function PlayOne(first) {
      const from = await Length(page);
      if (first) await page.keyboard.press('Space');
      await WaitForEvent(page, from, 'head');
      await page.keyboard.press('Space');
      await WaitForEvent(page, from, 'fire');
      await page.keyboard.press('t');
      await WaitForEvent(page, from, 'screen', {name: 'score'});
      await page.locator('#who').waitFor({state: 'visible'});
    }
    await page.locator('#who').waitFor({state: 'visible'});
    await page.keyboard.press('Enter');
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    await PlayOne(true);
    await Shot(page, 'roster-next');
    assert.equal(await Focused(page), 'Ana', 'the last player is lit');
    await page.keyboard.press('x');  // no name starts with it, and the game does not get it
    await page.waitForTimeout(300);
    assert.equal(await Plays(), 1, 'the game went on while asking');
    await page.keyboard.press('b');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => gorbel.roster.player === 'Ben');
    assert.match(await page.title(), /Playing as Ben/);
    // Ben has no games yet: adaptive practice deals for a new player, and says so.
    await page.waitForFunction(() => /no games of Ben/.test(
        Object.values(GorbelQex.notes.list()).join(' ')));
    await PlayOne(false);
    assert.equal(await Focused(page), 'Ben');
    await page.keyboard.press('Enter');  // Ben plays on
    await page.waitForFunction(() => gorbel.trace.filter(
        (e) => e.ev === 'screen' && JSON.parse(e.line).name === 'play').length === 3);
    await page.waitForFunction(() => gorbel.record.saved >= 2, null, {timeout: 20000});
    const exported = await page.evaluate(async () => (await GorbelQex.record.Export()).text);
    const players = exported.split('\n').filter((l) => l.includes('"player"'))
                        .map((l) => JSON.parse(l).player).filter((p) => p);
    assert.deepEqual(players.sort(), ['Ana', 'Ben']);
    assert.equal(await page.evaluate(() => gorbel.runs.length), 1, 'one run, two children');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('Escape closes the question, and "For grown-ups" under it opens the record', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(kLaptop, '?ticks=3000&players=Ana,Ben');
    await page.locator('#who').waitFor({state: 'visible'});
    await page.keyboard.press('Escape');
    await page.locator('#who').waitFor({state: 'hidden'});
    assert.equal(await page.evaluate(() => gorbel.state), 'waiting');
    await page.keyboard.press('Space');  // asked again before the game starts
    await page.locator('#who').waitFor({state: 'visible'});
    assert.equal(await Length(page), 0);
    await page.locator('#who button', {hasText: 'For grown-ups'}).click();
    await PassGate(page);
    await page.locator('#record').waitFor({state: 'visible'});
    assert.ok(!(await page.locator('#who').isVisible()));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('?player, ?classic, ?new_players=no and a refused roster', async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const [query, asks, names, note] of [
      ['&players=Ana,Ben&new_players=no', true, ['Ana', 'Ben'], null],
      ['&players=Ana,Ben&player=Zo%C3%AB', false, null, null],
      ['&players=Ana,Ben&classic', false, null, null],
      ['&players=Ana,ana', false, null, /bad value for players: 'Ana' and 'ana' are one player's name/],
      ['&players=%C3%89lodie,E%CC%81lodie', false, null,
       /bad value for players: '\u00c9lodie' and 'E\u0301lodie' are one player's name/],
      ['&players=Ana,%E2%80%8B', false, null, /bad value for players: the name shows nothing/],
      ['&players=Ana&player=%E2%80%AEnA', true, ['Ana', 'Someone else'],
       /bad value for player: the name holds a character that changes the direction/],
    ]) {
      const {context, page, errors} = await Open(kLaptop, '?ticks=3000' + query);
      await page.waitForTimeout(200);
      assert.equal(await page.locator('#who').isVisible(), asks, query);
      if (names) assert.deepEqual(await Names(page), names, query);
      if (note) {
        const notes = Object.values(await page.evaluate(() => GorbelQex.notes.list())).join(' ');
        assert.match(notes, note, query);
      }
      if (!asks) {
        await page.keyboard.press('Space');
        await WaitForEvent(page, 0, 'screen', {name: 'title'});
        if (query.includes('player=')) {
          assert.equal(await page.evaluate(() => gorbel.record.player), 'Zo\u00eb');
          assert.equal(await page.locator('#playing-as').textContent(),
                       'Playing as Zo\u00eb \u00b7 all tables');
        }
      }
      assert.deepEqual(errors, [], query);
      await context.close();
    }
  });

  test('the page refuses the names the desktop refuses, for the same reason', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page} = await Open(kLaptop, '?ticks=3000');
    const names = ['', '   ', 'x'.repeat(40), 'x'.repeat(41), ' Zo\u00eb ', 'Ann\u202e', 'Ann\u2066',
                   'Ann\u2028', 'Ann\u0007', 'Ann\u0085', '\u{1F600}'.repeat(40)];
    for (const name of names) {
      const web = await page.evaluate((n) => gorbel.roster.WhyNot(n), name);
      const run = spawnSync(kBinary, ['--headless', '--player', name], {encoding: 'utf8'});
      const said = /bad value for --player: (.*) \(try --help\)/.exec(run.stderr);
      assert.equal(web, said ? said[1] : '', JSON.stringify(name) + ': ' + run.stderr);
    }
    await context.close();
  });

  test('?lock=1: the options menu says its choices last for the visit', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open(kLaptop, '?ticks=3000&lock=1');
    await page.keyboard.press('Space');
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    const Notes = () => page.evaluate(() => Object.values(GorbelQex.notes.list()).join(' '));
    assert.doesNotMatch(await Notes(), /Locked/);
    const from = await Length(page);
    await page.keyboard.press('Control+p');
    await PassGate(page);
    await WaitForEvent(page, from, 'screen', {name: 'menu'});
    assert.match(await Notes(), /Locked: these choices last until the page is closed/);
    await page.keyboard.press('5');
    await WaitForEvent(page, from, 'screen', {name: 'title'});
    assert.doesNotMatch(await Notes(), /Locked/);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
