// The page in the classroom's language, in headless Chromium: chosen from the browser's
// languages, ?lang= over them, a choice in the grown-ups' part of the help remembered; an unknown
// code gives English with a note. The texts are the desktop's: the same message the same
// translation as gettext gives the desktop program from the catalogs it installs.
//
// Environment: GORBEL_WEB_SITE (the served folder of the bundle), GORBEL_BINARY (native gorbel,
// beside its locale/); GORBEL_SHOTS (optional): a folder for the screenshots of each language.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {kPhone, OpenGame, StartBrowser, WaitForEvent} from './browser.mjs';

const kWebDir = process.env.GORBEL_WEB_SITE || process.env.GORBEL_WEB_DIR;
const kLocaleDir = join(dirname(process.env.GORBEL_BINARY || '.'), 'locale');
const kShots = process.env.GORBEL_SHOTS || '';

let started = null;

before(async () => {
  assert.ok(kWebDir && process.env.GORBEL_BINARY, 'GORBEL_WEB_SITE, GORBEL_BINARY');
  if (kShots) mkdirSync(kShots, {recursive: true});
  started = await StartBrowser(kWebDir);
});

after(async () => {
  if (started) await started.Stop();
});

// The desktop's translation of a message: gettext over the catalogs the native build made.
function Desktop(language, english) {
  return execFileSync('gettext', ['-d', 'gorbel-qex', '--', english], {
    encoding: 'utf8',
    env: {...process.env, TEXTDOMAINDIR: kLocaleDir, LANGUAGE: language, LC_ALL: 'C.UTF-8'},
  });
}

async function Open(locale, query = '') {
  return OpenGame(started.browser, started.url, {...kPhone, locale}, `?ticks=3000${query}`);
}

const Shown = (page) => page.evaluate(() => ({
  language: gorbel.language,
  lang: document.documentElement.lang,
  play: document.querySelector('#pad [data-when="title score"] .big').textContent,
  summary: document.querySelector('#help summary').textContent,
  notes: document.getElementById('notes').textContent,
}));

describe('the page in the classroom\'s language', () => {
  test('from the browser\'s languages, its texts the desktop\'s translations', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open('fr-CA');
    assert.deepEqual(await page.evaluate(() => gorbel.languages), ['de', 'es', 'fr', 'pt']);
    const shown = await Shown(page);
    assert.deepEqual([shown.language, shown.lang], ['fr', 'fr']);
    assert.equal(shown.play, Desktop('fr', 'Play'));
    assert.equal(shown.summary, Desktop('fr', 'For grown-ups: keys and options'));
    // The help over the picture is made of the desktop help's own texts.
    await page.locator('#frame').tap();
    await WaitForEvent(page, 0, 'screen', {name: 'title'});
    await page.keyboard.press('F1');
    await page.waitForFunction(() => gorbel.help, null, {timeout: 20000});
    const help = await page.evaluate(() => document.getElementById('overlay').innerText);
    for (const english of ['Each ship has a problem. The gorbel shows a number. Fire when it ' +
                               'looks at the ship with that answer.',
                           'fire', 'stop this game', 'sound on or off', 'this help',
                           'full screen']) {
      const french = Desktop('fr', english);
      assert.notEqual(french, english);
      assert.ok(help.includes(french), `${french} in ${help}`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the program\'s own notice on the page comes in the page\'s language', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page, errors} = await Open('fr-FR', '&adaptive=1');
    await page.locator('#frame').tap();
    const notice = await (await page.waitForFunction(
        () => GorbelQex.notes.list().adaptive, null, {timeout: 20000})).jsonValue();
    const [before, after] = Desktop('fr', 'Adaptive practice: %s; playing as for a new player')
                                .split('%s');
    assert.ok(notice.startsWith(before) && notice.endsWith(after + '.'), notice);
    assert.ok(notice.includes(Desktop('fr', 'no games of %s in this browser\'s practice record ' +
                                            'yet').split('%s')[0]), notice);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('?lang= over the browser\'s; an unknown code is English with a note', async (t) => {
    if (started.skip) return t.skip(started.skip);
    for (const [locale, query, language, note] of [
      ['fr-FR', '&lang=es', 'es', ''],
      ['fr-FR', '&lang=pt-PT', 'pt', ''],
      ['de-DE', '&lang=en', '', ''],
      ['it-IT', '', '', ''],
      ['fr-FR', '&lang=xx', '', 'no translation into \'xx\''],
    ]) {
      const {context, page, errors} = await Open(locale, query);
      const shown = await Shown(page);
      assert.equal(shown.language, language, query);
      assert.equal(shown.play, language ? Desktop(language, 'Play') : 'Play', query);
      if (note) assert.ok(shown.notes.includes(note), shown.notes);
      else assert.equal(shown.notes, '', query);
      assert.deepEqual(errors, [], query);
      await context.close();
    }
  });

  test('the grown-ups\' choice is remembered in this browser, ?lang= still over it', async (t) => {
    if (started.skip) return t.skip(started.skip);
    const {context, page} = await Open('fr-FR');
    await page.locator('#help summary').tap();
    await Promise.all([page.waitForNavigation(), page.selectOption('#language', 'de')]);
    await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
    assert.equal((await Shown(page)).language, 'de');
    const again = await context.newPage();
    await again.goto(`${started.url}?ticks=3000`);
    await again.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
    assert.equal((await Shown(again)).play, Desktop('de', 'Play'));
    await again.goto(`${started.url}?ticks=3000&lang=pt`);
    await again.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
    assert.equal((await Shown(again)).language, 'pt');
    await context.close();
  });

  test('screenshots of the page in each language on a phone', async (t) => {
    if (started.skip) return t.skip(started.skip);
    if (!kShots) return t.skip('GORBEL_SHOTS names no folder');
    for (const language of ['en', 'de', 'es', 'fr', 'pt']) {
      const {context, page} = await Open('en-GB', `&lang=${language}`);
      await page.locator('#help summary').tap();
      await page.screenshot({path: join(kShots, `page-${language}.png`), fullPage: true});
      await context.close();
    }
  });
});
