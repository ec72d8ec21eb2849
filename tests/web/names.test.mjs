// SPDX-License-Identifier: GPL-2.0-or-later
// Players' names on the page, in headless Chromium: the table of names (tests/names) gets the
// desktop's keys and refusals from the page's program; a child's games kept under several
// spellings (by an older page, before keys were stored) are found, shown and deleted as one
// child's; the grown-ups' view takes what the desktop takes and refuses the rest in its words;
// an export file holding a name the desktop refuses is refused whole; and players named like
// the properties of an object are kept apart.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle).
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, describe, test} from 'node:test';

import {OpenGame, PassGate, StartBrowser} from './browser.mjs';

const kSite = process.env.GORBEL_WEB_SITE;
const kTable = join(dirname(fileURLToPath(import.meta.url)), '..', 'names', 'player_names.jsonl');

let started = null;
before(async () => {
  assert.ok(kSite, 'GORBEL_WEB_SITE');
  started = await StartBrowser(kSite);
});
after(async () => {
  if (started) await started.Stop();
});

const Open = () => OpenGame(started.browser, started.url, {}, '?ticks=7');

// Games as a page kept them before their keys were stored (version 1 of its database).
async function KeepOldGames(page, players) {
  await page.evaluate((players) => new Promise((resolve, reject) => {
    const open = indexedDB.open('gorbel-qex-record', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('games', {keyPath: 'id'}).createIndex('player', 'player');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('games', 'readwrite');
      players.forEach((player, i) => tx.objectStore('games').put({
        id: `old-${i}`, uid: `old-${i}`, player, startedUnix: 1797760800 + i,
        startedAt: `2026-12-20 10:00:${String(i).padStart(2, '0')}`,
        settings: {skill: 7, range: 9, minutes: 1, joystick: false, tables: '', ops: 'both'},
        ending: 'time', hits: 1, misses: 0, rounds: 1, playedMs: 60000, asksCounted: true,
        facts: {'multiply 7 8': {shown: 1, hit: 1, firedAtWrongly: 0, reachedBuilding: 0, asked: 1,
                                 found: 1, firstChance: 1, foundElsewhere: 0, foundMs: [900],
                                 takenFor: {}}},
      }));
      tx.oncomplete = () => {
        open.result.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  }), players);
}

async function OpenView(page) {
  await page.locator('#record-gate').click();
  await PassGate(page);
  await page.locator('#record-summary').waitFor({timeout: 5000});
}

describe('players\' names', {skip: !kSite}, () => {
  test('every name of the table has the desktop\'s key and refusal', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const table = readFileSync(kTable, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    const {context, page, errors} = await Open();
    const got = await page.evaluate((names) => names.map((n) => [GorbelQex.record.Key(n),
                                                                 GorbelQex.record.WhyNot(n)]),
                                    table.map(([name]) => name));
    table.forEach(([name, key, why], i) => {
      assert.deepEqual(got[i], [key, why], JSON.stringify(name));
    });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a child\'s games under every spelling are found, shown and deleted as one child\'s', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open();
    await KeepOldGames(page, ['Ana', 'ana', ' ANA ', 'Zo\u00eb', 'ZOE\u0308', 'E\u0301lodie',
                              '\u00c9lodie', 'Stra\u00dfe', 'STRASSE', '\u0130lker', 'ilker']);
    const Found = (name) => page.evaluate(async (n) => (await GorbelQex.record.GamesOf(n)).length, name);
    for (const [name, games] of [['ana', 3], [' ANA ', 3], ['ZO\u00cb', 2], ['\u00e9lodie', 2],
                                 ['strasse', 2], ['\u0130LKER', 1], ['ilker', 1]]) {
      assert.equal(await Found(name), games, name);
    }
    // The view, with the name written another way.
    assert.equal(await page.evaluate(() => GorbelQex.record.SetPlayer('zo\u00eb')), '');
    await OpenView(page);
    assert.match(await page.locator('#record-summary').textContent(), /\b2 games\b/);
    page.once('dialog', (d) => d.accept());
    await page.click('#record-forget');
    await page.locator('#record-summary', {hasText: 'No games recorded yet'}).waitFor({timeout: 5000});
    assert.equal(await Found('ZO\u00cb'), 0);
    assert.equal(await Found('zoe\u0308'), 0);
    assert.equal(await Found('Ana'), 3);
    assert.equal(await Found('STRASSE'), 2);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the grown-ups\' view takes what the desktop takes and says why it refuses the rest', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open();
    await OpenView(page);
    const Type = async (name) => {
      await page.fill('#record-player', name);
      await page.locator('#record-player').press('Enter');
      await page.locator('#record-summary').waitFor({timeout: 5000});
    };
    const smiles = '\u{1F600}'.repeat(40);  // 40 characters, 80 of JavaScript's units
    await Type(smiles);
    assert.equal(await page.evaluate(() => gorbel.record.player), smiles);
    assert.equal(await page.locator('#record-player-refused').count(), 0);
    for (const [name, why] of [
      ['x'.repeat(41), `'${'x'.repeat(41)}' is longer than 40 characters`],
      ['Ana\u202eB', 'the name holds a character that changes the direction of the text'],
      ['Ana\u0007', 'a name cannot hold a control character'],
      ['\u200b', 'the name shows nothing: it holds only spaces, invisible characters or accents'],
    ]) {
      await Type(name);
      // The refusal of the name before may still be shown for a moment: wait for this one's.
      const said = `This name cannot be used: ${why}.`;
      await page.waitForFunction(
          (said) => document.querySelector('#record-player-refused')?.textContent === said, said,
          {timeout: 5000}).catch(() => {});
      assert.equal(await page.locator('#record-player-refused').textContent(), said,
                   JSON.stringify(name));
      assert.equal(await page.evaluate(() => gorbel.record.player), smiles);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('an export with a name the desktop refuses is not imported; odd names are kept apart', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open();
    await KeepOldGames(page, ['constructor', 'toString', '__proto__', 'hasOwnProperty']);
    const text = await page.evaluate(async () => (await GorbelQex.record.Export()).text);
    const {context: other, page: elsewhere} = await Open();
    const r = await elsewhere.evaluate(async (t) => {
      const r = await GorbelQex.record.Import(t);
      return {added: r.added, players: [...r.byPlayer.values()]};
    }, text);
    assert.equal(r.added, 4);
    assert.deepEqual(r.players.map((p) => [p.name, p.added]).sort(),
                     [['__proto__', 1], ['constructor', 1], ['hasOwnProperty', 1], ['toString', 1]]);
    for (const [name, why] of [
      ['y'.repeat(5000), /^game 1 of the file is of a player whose name cannot be used: 'y{60}\.\.\.' is longer than 40 characters$/],
      ['Ana\u0000', /^game 1 of the file is of a player whose name cannot be used: a name cannot hold a control character \('Ana\\x00'\)$/],
    ]) {
      const lines = text.trim().split('\n');
      const head = {...JSON.parse(lines[0]), games: 1};
      const game = {...JSON.parse(lines[1]), player: name, uid: 'bad-' + name.length};
      const bad = JSON.stringify(head) + '\n' + JSON.stringify(game) + '\n';
      const said = await elsewhere.evaluate(async (t) => {
        try {
          await GorbelQex.record.Import(t);
          return 'imported';
        } catch (err) {
          return String(err.message);
        }
      }, bad);
      assert.match(said, why);
    }
    assert.deepEqual(errors, []);
    await other.close();
    await context.close();
  });
});
