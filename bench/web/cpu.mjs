// The processor the page takes in headless Chromium, all the browser's processes added (from
// /proc), beside floors measured in the same run: a blank page, a page that does nothing but
// run an empty requestAnimationFrame loop, and the floor of play: a page that shows as many
// pictures a second as the game did (on a canvas of the game's size) and plays a square-wave
// tone through WebAudio at each key. Play is measured idle and as a child plays it, firing every
// kShotEveryMs; the floors are measured again given the same key presses, the floor of play
// right after each firing run (a pair: the audio device's own cost swings from run to run).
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

// firing: the space bar pressed every kShotEveryMs meanwhile. Returns the percentage of a core,
// and the game's pictures a second (0 for a page that is not the game).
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
  const Presents = () => page.evaluate(() => (window.gorbel ? gorbel.presents : 0));
  const presents = await Presents();
  const start = DescendantsCpu();
  const t0 = performance.now();
  await page.waitForTimeout(kSeconds * 1000);
  const seconds = (performance.now() - t0) / 1000;
  const percent = 100 * (DescendantsCpu() - start) / seconds;
  const fps = (await Presents() - presents) / seconds;
  stop = true;
  await pressing;
  return {percent, fps};
}

// The two floors, served from memory.
const kFloors = {
  '/blank.html': '<!DOCTYPE html><title>blank</title><body style="background:#000"></body>',
  '/raf.html': '<!DOCTYPE html><title>rAF</title><body style="background:#000"><script>' +
      'function Frame() { requestAnimationFrame(Frame); } requestAnimationFrame(Frame);' +
      '</script></body>',
};
// The floor of play: ?fps=N pictures a second (two 320x200 four-colour frames in turn, scaled
// to a canvas of ?w x ?h device pixels), and a square-wave tone of 40 ms at each key.
kFloors['/play.html'] = `<!DOCTYPE html><title>play floor</title>
<body style="margin:0;background:#000"><canvas id="c"></canvas><script>
const q = new URLSearchParams(location.search);
const shown = document.getElementById('c');
shown.width = Number(q.get('w'));
shown.height = Number(q.get('h'));
shown.style.width = shown.width / devicePixelRatio + 'px';
const context = shown.getContext('2d', {alpha: false});
const source = document.createElement('canvas');
source.width = 320;
source.height = 200;
const sourceContext = source.getContext('2d', {alpha: false});
const colours = [0xFF000000, 0xFF55FF55, 0xFF5555FF, 0xFF55FFFF];
const frames = [0, 1].map((k) => {
  const image = sourceContext.createImageData(320, 200);
  const pixels = new Uint32Array(image.data.buffer);
  for (let i = 0; i < pixels.length; ++i) pixels[i] = colours[(i % 320 >> 4) + (i / 320 >> 4) + k & 3];
  return image;
});
let n = 0;
setInterval(() => {
  sourceContext.putImageData(frames[n++ & 1], 0, 0);
  context.imageSmoothingEnabled = false;
  context.drawImage(source, 0, 0, shown.width, shown.height);
}, 1000 / Number(q.get('fps')));
let audio = null;
addEventListener('keydown', () => {
  audio = audio || new AudioContext();
  const tone = new OscillatorNode(audio, {type: 'square', frequency: 440});
  const gain = new GainNode(audio, {gain: 0.08});
  tone.connect(gain).connect(audio.destination);
  tone.start();
  tone.stop(audio.currentTime + 0.04);
});
</script></body>`;
const floors = createServer((request, response) => {
  const body = kFloors[new URL(request.url, 'http://floor').pathname];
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
  const measured = await Measure(page, firing);
  if (prepare === StartPlay) {
    canvas = await page.evaluate(() => [document.getElementById('shown').width,
                                        document.getElementById('shown').height]);
  }
  await page.close();
  if (firing && measured.fps > 0) firingFps = measured.fps;
  return measured.percent;
}
// The game's canvas and its pictures a second in the latest firing run, for the floor of play.
let canvas = [960, 600];
let firingFps = 7;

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
  playFloor: () => Run(`${floorUrl}/play.html?fps=${firingFps.toFixed(2)}&w=${canvas[0]}&h=${
      canvas[1]}`, async () => {}, true),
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
const fpsSamples = [];
for (let round = 0; round < kRounds; ++round) {
  for (const [name, measure] of Object.entries(kPages)) {
    samples[name].push(await measure());
    if (name === 'firing') fpsSamples.push(firingFps);
  }
}
const Median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const figures = Object.fromEntries(Object.entries(samples).map(([k, v]) => [k, Median(v)]));
// Firing against the floor of play, pair by pair.
const ratios = samples.firing.map((f, i) => f / samples.playFloor[i]);
const ratio = Median(ratios);

await browser.close();
game.server.close();
floors.close();

const f = (x) => x.toFixed(2) + ' %';
const titleGoal = figures.blank + 1.5;
const kFloorShare = 1.2;
console.log(`CPU of all Chromium processes, ${kSeconds} s each, median of ${kRounds} rounds ` +
            `(headless, 1366x657):`);
console.log(`| page | CPU | goal |`);
console.log(`|---|---|---|`);
console.log(`| blank page (floor) | ${f(figures.blank)} | |`);
console.log(`| empty requestAnimationFrame loop (floor) | ${f(figures.raf)} | |`);
console.log(`| game, idle at the title | ${f(figures.title)} | <= ${f(titleGoal)} (blank + 1.5) |`);
console.log(`| game in play | ${f(figures.play)} | |`);
console.log(`| game paused in play (window out of focus) | ${f(figures.paused)} | |`);
console.log(`| blank page, a key every ${kShotEveryMs} ms (floor) | ${f(figures.blankKeys)} | |`);
console.log(`| empty requestAnimationFrame loop, the same keys (floor) | ${f(figures.rafKeys)} | |`);
console.log(`| floor of play: ${Median(fpsSamples).toFixed(1)} pictures a second on a ` +
            `${canvas.join('x')} canvas, a tone at each key (floor) | ${f(figures.playFloor)} | |`);
console.log(`| game in play, firing every ${kShotEveryMs} ms | ${f(figures.firing)} | ` +
            `<= ${kFloorShare}x the floor of play (median of the pairs: ${ratio.toFixed(2)}x) |`);
if (kParts) {
  console.log(`| firing, without sound | ${f(figures.firingSilent)} | |`);
  console.log(`| firing, nothing drawn | ${f(figures.firingUndrawn)} | |`);
}
for (const [name, list] of Object.entries(samples)) {
  console.log(`  ${name}: ${list.map(f).join(', ')}`);
}
console.log(`  firing / floor of play, each pair: ${ratios.map((r) => r.toFixed(2) + 'x').join(', ')}`);
// Play is measured against the floor of play, firing: an empty animation loop draws nothing
// and plays nothing, so it is no floor for a game that must do both.
const met = figures.title <= titleGoal && ratio <= kFloorShare;
console.log(met ? 'goals met' : 'GOAL MISSED');
process.exit(met ? 0 : 1);
