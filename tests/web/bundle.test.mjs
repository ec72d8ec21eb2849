// The bundle a school hosts: the served folder reaches the title from any static server, and
// again offline once loaded (its service worker); the single file from file://; the folder's
// page opened from a file, a missing or wrong gorbel.wasm, and a slow link say so plainly.
//
// Environment: GORBEL_WEB_DIST (the output of ./web dist).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join, relative} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {IsolatedContext, StartBrowser, WaitForEvent} from './browser.mjs';

const kDist = process.env.GORBEL_WEB_DIST;
const kSite = kDist && join(kDist, 'gorbel-qex-web');
const kShots = process.env.GORBEL_WEB_SHOTS;

let browser = null;
let serverUrl = '';
let started = null;
let skipReason = '';

before(async () => {
  assert.ok(kDist, 'GORBEL_WEB_DIST');
  started = await StartBrowser(kSite);
  ({browser, url: serverUrl, skip: skipReason} = started);
  if (skipReason) return;
});

after(async () => {
  if (started) await started.Stop();
});

// Opens url, starts the program with a key and waits for the title.
async function ReachTitle(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
  await page.keyboard.press('Enter');
  await WaitForEvent(page, 0, 'screen', {name: 'title'});
}

async function Failure(page) {
  await page.waitForFunction(() => window.gorbel && gorbel.failure, null, {timeout: 30000});
  if (kShots) await page.screenshot({path: join(kShots, `failure-${Date.now()}.png`)});
  return page.evaluate(() => ({
    title: document.getElementById('overlay-title').textContent,
    text: document.getElementById('overlay-text').textContent,
    more: document.getElementById('overlay-more').textContent,
    visible: !document.getElementById('overlay').hidden,
  }));
}

function Files(dir) {
  return readdirSync(dir, {recursive: true})
      .filter((f) => statSync(join(dir, f)).isFile())
      .map((f) => relative(dir, join(dir, f)))
      .sort();
}

describe('the bundle', {concurrency: false}, () => {
  test('holds only what is served, and its zip holds the same', async () => {
    const files = Files(kSite);
    for (const f of ['index.html', 'gorbel.js', 'gorbel.wasm', 'manifest.webmanifest',
                     'service_worker.js', 'icons/icon-256.png', 'LICENSE']) {
      assert.ok(files.includes(f), `${f} in ${files}`);
    }
    assert.deepEqual(files.filter((f) => /CMake|Makefile|\.a$|node\/|\.in$/.test(f)), []);
    // The zip of the version the page's footer names.
    const version = /<span id="version">([0-9.]+)<\/span>/.exec(
        readFileSync(join(kSite, 'index.html'), 'utf8'))[1];
    // The single-file page too, under its released name, which the folder's page names when
    // it is opened from a file.
    assert.ok(files.includes(`gorbel-qex-${version}.html`), `${files}`);
    const zip = [`gorbel-qex-web-${version}.zip`];
    const listed = execFileSync('python3', ['-c', `import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print("\\n".join(z.namelist()))`, join(kDist, zip[0])], {encoding: 'utf8'}).trim().split('\n');
    const root = 'gorbel-qex-web/';
    assert.deepEqual(listed.map((n) => n.slice(root.length)).sort(), files);
    assert.ok(listed.every((n) => n.startsWith(root)));
  });

  test('served, it reaches the title; offline after that, it still does', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const context = await IsolatedContext(browser, serverUrl);
    const page = await context.newPage();
    await ReachTitle(page, serverUrl);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
      }
    });
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.name, 'Gorbel QEX');
    await context.setOffline(true);
    await ReachTitle(page, serverUrl + '?ticks=5');
    assert.equal(await page.evaluate(() => navigator.onLine), false);
    await context.close();
  });

  test('the single file reaches the title opened from a file', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (err) => errors.push(err.message));
    await ReachTitle(page, pathToFileURL(join(kDist, 'gorbel-qex.html')).href);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('failures to load are said, with what to do', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const cases = [
      ['the folder\'s page from a file', pathToFileURL(join(kSite, 'index.html')).href, null,
       /opened from a file/, /gorbel-qex-[0-9.]+\.html instead, beside this page/],
      ['no gorbel.wasm', serverUrl, (route) => route.fulfill({status: 404, body: 'not found'}),
       /does not have the file gorbel\.wasm.*404/, /Copy every file/],
      ['a web page for gorbel.wasm', serverUrl,
       (route) => route.fulfill({status: 200, contentType: 'text/html', body: '<html></html>'}),
       /something else instead of the file gorbel\.wasm.*text\/html/, /application\/wasm/],
    ];
    for (const [name, url, wasm, why, todo] of cases) {
      const context = await IsolatedContext(browser, serverUrl);
      if (wasm) await context.route('**/gorbel.wasm', wasm);
      const page = await context.newPage();
      await page.goto(url);
      const shown = await Failure(page);
      assert.equal(shown.title, 'The game could not start', name);
      assert.equal(shown.visible, true, name);
      assert.match(shown.text, why, name);
      assert.match(shown.more, todo, name);
      // A key does nothing more.
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => gorbel.state), 'waiting', name);
      await context.close();
    }
  });

  test('on a slow link: "Loading..." until ready, and a key pressed meanwhile starts the game',
       async (t) => {
         if (skipReason) return t.skip(skipReason);
         const context = await IsolatedContext(browser, serverUrl);
         let release;
         const held = new Promise((resolve) => release = resolve);
         await context.route('**/gorbel.wasm', async (route) => {
           await held;
           await route.continue();
         });
         const page = await context.newPage();
         await page.goto(serverUrl);
         await page.waitForFunction(() => window.gorbel !== undefined);
         assert.match(await page.locator('#overlay-text').textContent(), /^Loading\.\.\./);
         await page.keyboard.press('x');
         assert.match(await page.locator('#overlay-text').textContent(),
                      /the game starts when it is ready/);
         // The program's progress as it comes does not take the sign away.
         await page.evaluate(() => GorbelQex.LoadProgress(0.5));
         assert.equal(await page.locator('#overlay-text').textContent(),
                      'Loading... 50%: the game starts when it is ready');
         assert.equal(await page.locator('#overlay').isVisible(), true, 'never a black screen');
         release();
         await WaitForEvent(page, 0, 'screen', {name: 'title'});
         assert.equal(await page.evaluate(() => gorbel.keys.length), 0);
         await context.close();
       });
});
