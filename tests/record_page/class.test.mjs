// The class page in headless Chromium.
import assert from 'node:assert/strict';
import {existsSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {LaunchChromium} from '../web/browser.mjs';

const dir = process.env.REPORT_DIR;
const shots = process.env.SHOTS_DIR;
const pageUrl = pathToFileURL(join(dir, 'class.html')).href;

let browser;
before(async () => {
  const launched = await LaunchChromium();
  assert.ok(launched.browser, launched.skip);
  browser = launched.browser;
});
after(async () => browser?.close());

async function Open(viewport) {
  const page = await browser.newPage({viewport});
  const outside = [];
  page.on('request', (r) => {
    if (!r.url().startsWith('file:')) outside.push(r.url());
  });
  await page.goto(pageUrl);
  return {page, outside};
}

function Rows(page) {
  return page.$$eval('table.class tr', (rows) => rows.slice(2).map((r) => ({
    name: r.cells[0].textContent,
    link: r.cells[0].querySelector('a')?.getAttribute('href') ?? '',
    games: r.cells[1].textContent,
    tables: [...r.cells].slice(8).map((c) => c.querySelector('small')?.textContent ?? ''),
  })));
}

test('a row a child, joined by name over the records, agreeing with class.csv', async () => {
  const {page, outside} = await Open({width: 1200, height: 900});
  assert.deepEqual(outside, []);
  const rows = await Rows(page);
  const csv = readFileSync(join(dir, 'class.csv'), 'utf8').trim().split('\n').slice(1).map((l) => l.split(','));
  // Robin from two computers (and a copy) is one child with each game once.
  assert.deepEqual(rows.map((r) => r.name), ['Robin', 'Sky']);
  assert.deepEqual(rows.map((r) => r.games), process.env.CLASS_GAMES.split(','));
  for (const [i, row] of rows.entries()) {
    assert.equal(row.name, csv[i][0]);
    assert.deepEqual(row.tables, csv[i].slice(8).map((p) => (p === '' ? '' : p + '%')));
    assert.ok(existsSync(join(dir, row.link)), row.link);
  }
  assert.ok((await page.$$eval('ol.hardest li', (l) => l.length)) >= 1);
  if (shots) await page.screenshot({path: join(shots, 'class.png'), fullPage: true});
  await page.click('a[href="report-Robin.html"]');
  assert.match(await page.title(), /Robin/);
  await page.close();
});

test('on a phone only the table scrolls sideways', async () => {
  const {page} = await Open({width: 390, height: 844});
  const wide = await page.$$eval('body > *', (all) => all.filter((e) => e.getBoundingClientRect().right > innerWidth + 0.5).map((e) => e.tagName + '.' + e.className));
  assert.deepEqual(wide, []);
  await page.close();
});

test('printed, the class fits across a landscape A4 page, in grey too', async () => {
  // A4 landscape less the page's margins, at 96 pixels an inch.
  const {page} = await Open({width: 1032, height: 700});
  await page.emulateMedia({media: 'print'});
  const right = await page.$eval('table.class', (t) => t.getBoundingClientRect().right);
  assert.ok(right <= 1032, `the table ends at ${right}`);
  const adjust = await page.$eval('td.t', (c) => getComputedStyle(c).printColorAdjust);
  assert.equal(adjust, 'exact');
  const pdf = await page.pdf({preferCSSPageSize: true, printBackground: true});
  assert.ok(pdf.length > 0);
  if (shots) {
    await page.addStyleTag({content: 'html { filter: grayscale(1); }'});
    await page.screenshot({path: join(shots, 'class-print-grey.png'), fullPage: true});
  }
  await page.close();
});

// A class of nine, with ten hardest facts, prints on one page (the rows copied from the
// children here, the hardest facts from the first).
test('printed, a class of nine and its ten hardest facts fit on one page', async () => {
  const {page} = await Open({width: 1032, height: 700});
  await page.evaluate(() => {
    const body = document.querySelector('table.class tbody');
    const rows = [...body.rows];
    for (let i = rows.length; i < 9; ++i) body.appendChild(rows[i % rows.length].cloneNode(true));
    const list = document.querySelector('ol.hardest');
    if (list) {
      const items = [...list.children];
      for (let i = items.length; i < 10; ++i) list.appendChild(items[0].cloneNode(true));
    }
  });
  assert.equal(await page.$$eval('table.class tbody tr', (r) => r.length), 9);
  await page.emulateMedia({media: 'print'});
  const pdf = await page.pdf({preferCSSPageSize: true, printBackground: true});
  const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  assert.equal(pages, 1, `${pages} pages`);
  await page.close();
});
