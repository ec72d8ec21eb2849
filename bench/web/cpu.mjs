// The processor the page takes in headless Chromium, all the browser's processes added (from
// /proc), beside two floors measured in the same run: a blank page, and a page that does
// nothing but run an empty requestAnimationFrame loop. Play is measured idle and as a child
// plays it, firing every kShotEveryMs; the floors are measured again given the same key presses.
//   node cpu.mjs SITE_DIR [SECONDS] [ROUNDS]
// SITE_DIR is the served folder of the bundle (./web dist); each figure is taken over SECONDS
// (20), after a settling time, in each of ROUNDS (3) rounds of all the pages, and the median
// is shown. Prints a table and exits 1 when a goal is missed. With GORBEL_BENCH_PARTS=1 it
// also measures firing with parts of the page taken away (no sound: no AudioContext; nothing
// drawn: the canvas calls made empty), to see where the processor goes.
import {readdirSync, readFileSync} from 'node:fs';
import {createServer} from 'node:http';

import {Serve} from '../../src/host/web/serve.mjs';
import {LaunchChromium} from '../../tests/web/browser.mjs';

const [site, secondsText, roundsText] = process.argv.slice(2);
if (!site) {
  console.error('usage: node cpu.mjs SITE_DIR [SECONDS]');
  process.exit(2);
}
const kSeconds = Number(secondsText || 20);
const kRounds = Number(roundsText || 3);
const kSettleMs = 3000;
const kTicksPerSecond = 100;  // USER_HZ, the unit of /proc/PID/stat's times

// Every process below this one (the browser and its helpers), and their CPU time in seconds.
function DescendantsCpu() {
  const parents = new Map();
  const cpu = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(name), Number(fields[1]));
    cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / kTicksPerSecond);
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) {
      if (p === process.pid) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

// A child's pace of shots: the space bar every 0.7 s.
const kShotEveryMs = 700;

// firing: the space bar pressed every kShotEveryMs meanwhile.
async function Measure(page, firing) {
  let pressing = null;
  let stop = false;
  if (firing) {
    pressing = (async () => {
      while (!stop) {
        await page.keyboard.press(' ');
        await page.waitForTimeout(kShotEveryMs);
      }
    })();
  }
  await page.waitForTimeout(kSettleMs);
  const start = DescendantsCpu();
  const t0 = performance.now();
  await page.waitForTimeout(kSeconds * 1000);
  const seconds = (performance.now() - t0) / 1000;
  const percent = 100 * (DescendantsCpu() - start) / seconds;
  stop = true;
  await pressing;
  return percent;
}

// The two floors, served from memory.
const kFloors = {
  '/blank.html': '<!DOCTYPE html><title>blank</title><body style="background:#000"></body>',
  '/raf.html': '<!DOCTYPE html><title>rAF</title><body style="background:#000"><script>' +
      'function Frame() { requestAnimationFrame(Frame); } requestAnimationFrame(Frame);' +
      '</script></body>',
};
const floors = createServer((request, response) => {
  const body = kFloors[request.url];
  response.writeHead(body ? 200 : 404, {'Content-Type': 'text/html'}).end(body || '');
});
await new Promise((resolve) => floors.listen(0, '127.0.0.1', resolve));
const floorUrl = `http://127.0.0.1:${floors.address().port}`;
const game = await Serve(site, 0);

const launched = await LaunchChromium();
if (launched.skip) {
  console.error(launched.skip);
  process.exit(1);
}
const browser = launched.browser;
const context = await browser.newContext({viewport: {width: 1366, height: 657}});

async function Run(url, prepare = async () => {}, firing = false, without = null) {
  const page = await context.newPage();
  if (without) await page.addInitScript(without);
  await page.goto(url);
  await prepare(page);
  const percent = await Measure(page, firing);
  await page.close();
  return percent;
}

async function StartGame(page) {
  await page.waitForFunction(() => window.gorbel && gorbel.ready, null, {timeout: 30000});
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => gorbel.screen === 'title');
}

async function StartPlay(page) {
  await StartGame(page);
  await page.waitForTimeout(300);
  await page.keyboard.press('x');
  await page.waitForFunction(() => gorbel.screen === 'play');
}

const kPages = {
  blank: () => Run(`${floorUrl}/blank.html`),
  raf: () => Run(`${floorUrl}/raf.html`),
  title: () => Run(`${game.url}?ticks=1000`, StartGame),
  play: () => Run(`${game.url}?ticks=1000`, StartPlay),
  blankKeys: () => Run(`${floorUrl}/blank.html`, async () => {}, true),
  rafKeys: () => Run(`${floorUrl}/raf.html`, async () => {}, true),
  firing: () => Run(`${game.url}?ticks=1000`, StartPlay, true),
  paused: () => Run(`${game.url}?ticks=1000`, async (page) => {
    await StartPlay(page);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  }),
};
const kParts = process.env.GORBEL_BENCH_PARTS === '1';
if (kParts) {
  kPages.firingSilent = () => Run(`${game.url}?ticks=1000`, StartPlay, true, () => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  });
  kPages.firingUndrawn = () => Run(`${game.url}?ticks=1000`, StartPlay, true, () => {
    CanvasRenderingContext2D.prototype.drawImage = () => {};
    CanvasRenderingContext2D.prototype.putImageData = () => {};
  });
}
const samples = Object.fromEntries(Object.keys(kPages).map((k) => [k, []]));
for (let round = 0; round < kRounds; ++round) {
  for (const [name, measure] of Object.entries(kPages)) samples[name].push(await measure());
}
const Median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const figures = Object.fromEntries(Object.entries(samples).map(([k, v]) => [k, Median(v)]));

await browser.close();
game.server.close();
floors.close();

const f = (x) => x.toFixed(2) + ' %';
const titleGoal = figures.blank + 1.5;
const playGoal = 0.6 * figures.raf;
const firingGoal = 0.6 * figures.rafKeys;
console.log(`CPU of all Chromium processes, ${kSeconds} s each, median of ${kRounds} rounds ` +
            `(headless, 1366x657):`);
console.log(`| page | CPU | goal |`);
console.log(`|---|---|---|`);
console.log(`| blank page (floor) | ${f(figures.blank)} | |`);
console.log(`| empty requestAnimationFrame loop (floor) | ${f(figures.raf)} | |`);
console.log(`| game, idle at the title | ${f(figures.title)} | <= ${f(titleGoal)} (blank + 1.5) |`);
console.log(`| game in play | ${f(figures.play)} | <= ${f(playGoal)} (60 % of rAF) |`);
console.log(`| game paused in play (window out of focus) | ${f(figures.paused)} | |`);
console.log(`| blank page, a key every ${kShotEveryMs} ms (floor) | ${f(figures.blankKeys)} | |`);
console.log(`| empty requestAnimationFrame loop, the same keys (floor) | ${f(figures.rafKeys)} | |`);
console.log(`| game in play, firing every ${kShotEveryMs} ms | ${f(figures.firing)} | ` +
            `<= ${f(firingGoal)} (60 % of rAF with the same keys) |`);
if (kParts) {
  console.log(`| firing, without sound | ${f(figures.firingSilent)} | |`);
  console.log(`| firing, nothing drawn | ${f(figures.firingUndrawn)} | |`);
}
for (const [name, list] of Object.entries(samples)) {
  console.log(`  ${name}: ${list.map(f).join(', ')}`);
}
const met = figures.title <= titleGoal && figures.play <= playGoal && figures.firing <= firingGoal;
console.log(met ? 'goals met' : 'GOAL MISSED');
process.exit(met ? 0 : 1);
