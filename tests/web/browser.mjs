// What the browser tests share: Debian's Chromium started by playwright-core, a context that
// reaches only the page's own server, and the checks of the picture's layout.
import assert from 'node:assert/strict';

import {chromium} from 'playwright-core';

import {FindChromium} from './find_chromium.mjs';

// The browser, or a reason why there is none ("chromium cannot start: ...": the test skips).
export async function LaunchChromium() {
  const executablePath = FindChromium();
  if (!executablePath) return {skip: 'chromium cannot start: none on PATH'};
  try {
    // playwright-core adds --no-sandbox itself where it must (as root), and the flags that keep
    // the browser from its own network traffic and background work.
    return {browser: await chromium.launch({executablePath, timeout: 30000})};
  } catch (err) {
    return {skip: `chromium cannot start: ${err.message.split('\n')[0]}`};
  }
}

// A context whose pages reach only `origin` (a URL); everything else is refused.
export async function IsolatedContext(browser, origin, options = {}) {
  const context = await browser.newContext(options);
  const host = new URL(origin).host;
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.protocol === 'file:' || url.protocol === 'data:' || url.host === host) {
      return route.continue();
    }
    return route.abort();
  });
  return context;
}

// The picture fills its room at one shape (`shape`: [4, 3] or [8, 5]) in whole device pixels,
// in the middle, and the canvas holds it at whole multiples of 320x200 no smaller than shown.
export async function AssertPictureLayout(page, shape) {
  const l = await page.evaluate(() => {
    const f = document.getElementById('frame').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    const shown = document.getElementById('shown');
    return {scale: gorbel.scale, width: f.width, height: f.height, dpr: devicePixelRatio,
            room: [s.width, s.height], left: f.left - s.left, top: f.top - s.top,
            backing: [shown.width, shown.height]};
  });
  const text = JSON.stringify(l);
  const w = Math.round(l.width * l.dpr);
  const h = Math.round(l.height * l.dpr);
  assert.ok(Math.abs(w - l.width * l.dpr) < 0.01 && Math.abs(h - l.height * l.dpr) < 0.01, text);
  assert.equal(w * shape[1], h * shape[0], `the shape ${shape.join(':')}: ${text}`);
  const [roomX, roomY] = [Math.floor(l.room[0] * l.dpr), Math.floor(l.room[1] * l.dpr)];
  assert.ok(w <= roomX && h <= roomY, `inside the room: ${text}`);
  // The largest such box, or a whole-pixel one nearly as large.
  const k = Math.floor(Math.min(roomX / shape[0], roomY / shape[1]));
  assert.ok(w >= 0.9 * shape[0] * k, `fills the room: ${text}`);
  assert.ok(Math.abs(l.left + l.width / 2 - l.room[0] / 2) <= 1 &&
            Math.abs(l.top + l.height / 2 - l.room[1] / 2) <= 1, `in the middle: ${text}`);
  assert.deepEqual(l.scale, [w / 320, h / 200]);
  assert.deepEqual(l.backing, [320 * Math.ceil(w / 320 - 1e-9), 200 * Math.ceil(h / 200 - 1e-9)]);
  return l;
}
