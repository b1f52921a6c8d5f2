// The game's web page in a real browser: Debian's Chromium, headless, driven by playwright-core.
//
//   node tests/web/page_test.mjs SITE NODE_MODULES SHOTS
//
// Serves SITE (what scripts/web built) on 127.0.0.1 and checks, printing a line per check and
// exiting 1 when one fails:
//  - the page loads with no console error and no request outside its own folder;
//  - frames read back from the canvas are the simulator's pictures of the same frames (SHOTS
//    holds pokotan-sim's shots of them, FRAME.png, made with the same keys on the same frames:
//    the page is held between frames while a key goes in, so the game reads it on a known
//    frame): the title as it first shows, and the fade to the first course, whose darkness
//    changes every frame. The page draws with the simulator's software renderer; where a partly
//    transparent picture is blended (anti-aliased edges, the fade), SDL's blitter rounds by its
//    SSE/MMX code on an x86 desktop and by plain C in WebAssembly, which differ by a level or
//    two: so every pixel must be within 2 levels, and all but 2 % exactly equal;
//  - after the first key the sound's AudioContext runs;
//  - keys reach the game: title, main menu, course menu, a course's countdown;
//  - a record saved in one page load (an endless run's distance, saved at its end) is read back
//    after a reload, from the browser's storage;
//  - the timings: page load to the first frame, each frame's work (mean, p99), the interval
//    between refreshes that showed a frame (median, p99).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import { decodePng } from './png.mjs';

const [SITE, NODE_MODULES, SHOTS] = process.argv.slice(2);
// Frames the page is held at, and the keys that go in before the next frame; run.sh plays the
// same keys in the simulator.
export const STEPS = [
  { frame: 60, keys: ['z'] }, { frame: 90, keys: ['z'] }, { frame: 120, keys: ['z'] },
  { frame: 150, keys: [] },
];
const SHOWN = [60, 150];
const CHROMIUM = '/usr/bin/chromium';
// playwright-core adds --headless, --no-sandbox and a fresh profile itself.
const CHROMIUM_ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--force-color-profile=srgb'];
const MIME = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png' };

function serve(root) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const file = path.resolve(root, '.' + decodeURIComponent(url.pathname === '/' ? '/index.html'
      : url.pathname));
    if (!file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': MIME[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let failed = 0;
function check(name, ok, detail = '') {
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}

const state = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._pokotan_state())));
const frame = (page) => page.evaluate(() => Module._pokotan_frame());

async function open(context, url, problems) {
  const page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  // A request cut short because the page went away is not a failure of the page.
  page.on('requestfailed', (request) => {
    if (request.failure().errorText !== 'net::ERR_ABORTED') {
      problems.push(`request failed: ${request.url()} ${request.failure().errorText}`);
    }
  });
  await page.goto(url, { timeout: 60000 });
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._pokotan_frame,
    null, { timeout: 60000 });
  return page;
}

// Presses the key and lets the game see it: a tap is read at the game's next frame.
async function tap(page, key, settleMs = 150) {
  await page.keyboard.press(key);
  await page.waitForTimeout(settleMs);
}

async function until(page, what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await state(page);
    if (test(value) || Date.now() > end) return value;
    await page.waitForTimeout(100);
  }
}

// Holds the game once it has shown the frame; the frame it holds at, and its picture.
async function holdAt(page, wanted) {
  await page.evaluate((f) => Module._pokotan_hold_at(f), wanted);
  await page.waitForFunction((f) => Module._pokotan_frame() >= f, wanted, { timeout: 30000 });
  await page.waitForTimeout(100);  // a refresh that would step past it, if the hold failed
  const shown = await frame(page);
  const pixels = await page.evaluate(() => {
    const canvas = Module.canvas;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { width: data.width, height: data.height, rgba: Array.from(data.data) };
  });
  return { shown, pixels };
}

const kBlendRounding = 2;  // levels
const kMostRounded = 0.02;  // of the pixels (a frame before or after differs in all, most by 3 or more)

// What is wrong with the picture, or '' when it is the expected one within the blend's rounding.
function comparePictures(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return `size ${actual.width}x${actual.height}, wanted ${expected.width}x${expected.height}`;
  }
  let different = 0;
  let most = 0;
  const box = [actual.width, actual.height, -1, -1];
  let first = '';
  for (let i = 0; i < actual.rgba.length; i += 4) {
    const a = [...actual.rgba.slice(i, i + 3)];
    const e = [...expected.rgba.slice(i, i + 3)];  // the canvas is opaque, as the shot is
    if (a.every((v, k) => v === e[k])) continue;
    most = Math.max(most, ...a.map((v, k) => Math.abs(v - e[k])));
    const x = (i / 4) % actual.width;
    const y = Math.floor(i / 4 / actual.width);
    if (!different) first = `first at (${x}, ${y}): ${a} instead of ${e}`;
    different++;
    box[0] = Math.min(box[0], x);
    box[1] = Math.min(box[1], y);
    box[2] = Math.max(box[2], x);
    box[3] = Math.max(box[3], y);
  }
  const summary = `${different} pixels differ by up to ${most} within (${box}), ${first}`;
  const rounded = most <= kBlendRounding && different <= kMostRounded * actual.width * actual.height;
  return rounded ? '' : summary;
}

async function main() {
  const require = createRequire(path.join(path.resolve(NODE_MODULES), 'noop.js'));
  const { chromium } = require('playwright-core');
  const server = await serve(SITE);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 } });
  const outside = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(origin + '/')) return route.continue();
    outside.push(url);
    return route.abort();
  });
  const problems = [];
  try {
    // The first load: the pictures, the sound, the keys.
    let page = await open(context, `${origin}/`, problems);
    check('the page is the game\'s: title and icon',
      (await page.title()) === 'ぽこたんらん！' &&
      (await page.evaluate(() => document.querySelector('link[rel=icon]').href)).endsWith('/icon.png'));
    let audioBefore = null;
    for (const step of STEPS) {
      const held = await holdAt(page, step.frame);
      if (SHOWN.includes(step.frame)) {
        const difference = comparePictures(held.pixels,
          decodePng(fs.readFileSync(path.join(SHOTS, `${step.frame}.png`))));
        check(`frame ${held.shown} is the simulator's picture of frame ${step.frame}`,
          held.shown === step.frame && !difference, difference);
      }
      if (audioBefore === null) {
        audioBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
          Module.SDL2.audioContext.state);
        await page.keyboard.press('Shift');  // starts the page; the game does not see it
        await page.waitForTimeout(300);
        const audioAfter = await page.evaluate(() => Module.SDL2.audioContext.state);
        check('the sound runs after the first key', audioAfter === 'running',
          `before ${audioBefore}, after ${audioAfter}`);
      }
      for (const key of step.keys) await page.keyboard.press(key);
    }
    await page.evaluate(() => Module._pokotan_hold_at(0));
    const countdown = await until(page, 'the countdown', (s) => s.stageNo === 1 && s.playState === 3, 5000);
    check('keys reach the game: title, menu, course menu, a course\'s countdown',
      countdown.stageNo === 1 && countdown.playState === 3 && countdown.gameMode === 0,
      JSON.stringify(countdown));
    check('arrow keys do not scroll the page',
      (await page.evaluate(() => window.scrollY)) === 0);

    // The run pauses when the page loses the focus or its tab is hidden, and waits there. A
    // headless browser has no other window to lose the focus to, so the page gets the events a
    // browser sends then.
    const losses = {
      'the page losing the focus': () => window.dispatchEvent(new FocusEvent('blur')),
      'the tab hidden': () => {
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      },
    };
    for (const [what, loss] of Object.entries(losses)) {
      const running = await until(page, 'the run', (s) => s.playState === 0, 5000);
      await page.evaluate(loss);
      const paused = await until(page, 'the pause', (s) => s.playState === 1, 3000);
      check(`${what} pauses the run`, running.playState === 0 && paused.playState === 1,
        JSON.stringify(paused));
      await page.evaluate(() => {
        delete document.visibilityState;
        delete document.hidden;
        window.dispatchEvent(new FocusEvent('focus'));
      });
      await tap(page, 'z');  // resume
    }

    // An endless run to its end saves the distance; a reload reads it back from the storage.
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.calledRun && Module._pokotan_frame,
      null, { timeout: 60000 });
    await page.waitForTimeout(500);
    await tap(page, 'Shift');
    await tap(page, 'z');
    await tap(page, 'ArrowDown');
    await tap(page, 'z');
    const saved = await until(page, 'the saved distance', (s) => s.bestDistance > 0, 90000);
    check('an endless run ends and saves its distance', saved.bestDistance > 0, JSON.stringify(saved));
    const timings = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._pokotan_timings())));
    await page.waitForTimeout(1000);  // the storage's write is asynchronous
    await page.close();
    page = await open(context, `${origin}/`, problems);
    const reloaded = await until(page, 'the records read back', (s) => s.bestDistance > 0, 5000);
    check('the distance is read back after the page is opened again',
      reloaded.bestDistance === saved.bestDistance,
      `saved ${saved.bestDistance}, read back ${reloaded.bestDistance}`);

    // A browser whose storage refuses: the game runs on and says so on its log.
    const refusing = await browser.newContext();
    await refusing.addInitScript(() => {
      indexedDB.open = () => { throw new DOMException('the storage is full', 'QuotaExceededError'); };
    });
    const logged = [];
    const broken = await refusing.newPage();
    broken.on('console', (message) => logged.push(message.text()));
    await broken.goto(`${origin}/`, { timeout: 60000 });
    await broken.waitForFunction(() => window.Module && Module.calledRun && Module._pokotan_frame() > 30,
      null, { timeout: 60000 });
    check('a storage that refuses leaves the game running and is said on its log',
      logged.some((text) => text.includes('is not kept in the browser\'s storage')),
      logged.filter((text) => text.includes('storage')).join(' | ') || 'nothing said');
    await refusing.close();

    check('no console error', problems.length === 0, problems.join(' | '));
    check('no request leaves the page\'s folder', outside.length === 0, outside.join(' '));
    console.log(`timings: page load to first frame ${timings.firstShownMs.toFixed(0)} ms; ` +
      `frame work mean ${timings.workMeanMs.toFixed(2)} ms, p99 ${timings.workP99Ms.toFixed(2)} ms; ` +
      `interval between shown frames median ${timings.intervalMedianMs.toFixed(1)} ms, ` +
      `p99 ${timings.intervalP99Ms.toFixed(1)} ms (${timings.steps} frames)`);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failed ? `web: ${failed} check(s) failed` : 'web: every check passed');
  process.exit(failed ? 1 : 0);
}

if (SITE) {
  main().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
