// The report page and picture in headless Chromium.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {LaunchChromium} from '../web/browser.mjs';

const dir = process.env.REPORT_DIR;
const shots = process.env.SHOTS_DIR;
const pageUrl = pathToFileURL(join(dir, 'report.html')).href;

let browser;
before(async () => {
  const launched = await LaunchChromium();
  assert.ok(launched.browser, launched.skip);
  browser = launched.browser;
});
after(async () => browser?.close());

// facts.csv as a map from "7 x 8" to what its cell shows: the standing's mark and the times it
// was asked; only the facts that were asked.
const kMarks = {'not known': 'N', 'learning': 'L', 'known': 'K', 'too few': '?'};
function AskedByFact() {
  const asked = new Map();
  for (const line of readFileSync(join(dir, 'facts.csv'), 'utf8').trim().split('\n').slice(1)) {
    const f = line.split(',');
    if (Number(f[9]) > 0) asked.set(f[0], {text: kMarks[f[13]] + f[9], standing: f[13]});
  }
  return asked;
}

async function Open(viewport) {
  const page = await browser.newPage({viewport});
  const outside = [];
  page.on('request', (r) => {
    if (!r.url().startsWith('file:')) outside.push(r.url());
  });
  await page.goto(pageUrl);
  return {page, outside};
}

test('the page asks for nothing outside itself and its grids agree with facts.csv', async () => {
  const {page, outside} = await Open({width: 1000, height: 900});
  assert.deepEqual(outside, []);
  const grids = await page.$$eval('table.grid', (tables) => tables.map((t) => ({
    caption: t.caption.textContent,
    rows: [...t.rows].slice(1).map((r) => ({
      head: r.cells[0].textContent,
      cells: [...r.cells].slice(1).map((c) => ({text: c.textContent, colour: getComputedStyle(c).backgroundColor})),
    })),
  })));
  assert.equal(grids.length, 2);
  assert.match(grids[0].caption, /^Multiplication/);
  assert.match(grids[1].caption, /^Division/);
  assert.deepEqual(grids[0].rows.map((r) => r.head), ['0', '1', '2', '3', '4', '5', '6', '7', '8', '9']);
  assert.deepEqual(grids[1].rows.map((r) => r.head), ['1', '2', '3', '4', '5', '6', '7', '8', '9']);
  const asked = AskedByFact();
  let filled = 0;
  for (const [g, grid] of grids.entries()) {
    for (const row of grid.rows) {
      const r = Number(row.head);
      row.cells.forEach((cell, c) => {
        const fact = g === 0 ? `${r} x ${c}` : `${r * c} / ${r}`;
        assert.equal(cell.text, asked.has(fact) ? asked.get(fact).text : '', fact);
        if (asked.has(fact)) {
          filled++;
          assert.notEqual(cell.colour, 'rgb(255, 255, 255)', fact);
        }
      });
    }
  }
  assert.equal(filled, asked.size, 'every asked fact of facts.csv has its cell');
  // The weakest: facts not known or learning, as facts.csv says.
  const weakest = await page.$$eval('ol.weakest li b', (items) => items.map((i) => i.textContent));
  assert.ok(weakest.length >= 1 && weakest.length <= 5, weakest.join('\n'));
  for (const item of weakest) {
    const fact = item.replace(' = ', '=').split('=')[0].replace('×', 'x').replace('÷', '/').trim();
    assert.ok(['not known', 'learning'].includes(asked.get(fact)?.standing), item);
  }
  assert.equal(await page.$$eval('svg.chart circle', (c) => c.length) > 0, true);
  // What to practise next comes first, right under the summary, its settings a line each.
  const first = await page.$eval('p.summary', (p) => p.nextElementSibling.textContent);
  assert.match(first, /^What to practise next:/);
  assert.match(await page.$eval('pre.next', (p) => p.textContent), /^adaptive = yes\ntables = .*\nops = /);
  // Nothing spills out sideways.
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
  if (shots) await page.screenshot({path: join(shots, 'report.png'), fullPage: true});
  await page.close();
});

test('on a phone the grids stack and the page keeps to the screen width', async () => {
  const {page} = await Open({width: 390, height: 844});
  const boxes = await page.$$eval('table.grid', (t) => t.map((e) => e.getBoundingClientRect().toJSON()));
  if (shots) await page.screenshot({path: join(shots, 'report-phone.png'), fullPage: true});
  assert.ok(boxes[1].top >= boxes[0].bottom, 'the division grid comes below the multiplication grid');
  const wide = await page.$$eval('body > *', (all) => all.filter((e) => e.getBoundingClientRect().right > innerWidth + 0.5).map((e) => e.tagName + '.' + e.className));
  assert.deepEqual(wide, []);
  await page.close();
});

test('the page prints on two A4 pages at most, colours kept', async () => {
  const {page} = await Open({width: 1000, height: 900});
  await page.emulateMedia({media: 'print'});
  const pdf = await page.pdf({format: 'A4', printBackground: false});
  const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  assert.ok(pages >= 1 && pages <= 2, `${pages} pages`);
  const adjust = await page.$eval('td', (c) => getComputedStyle(c).printColorAdjust);
  assert.equal(adjust, 'exact');
  await page.close();
});

test('the picture opens and holds both grids', async () => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(dir, 'grids.png')).href);
  const size = await page.$eval('img', (i) => [i.naturalWidth, i.naturalHeight]);
  assert.deepEqual(size, [952, 572]);
  await page.close();
});
