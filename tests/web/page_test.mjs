// The game's web page in a real browser: Debian's Chromium, headless, driven by playwright-core,
// against the page served by web/serve.py as `scripts/web --serve` serves it.
//
//   node tests/web/page_test.mjs ROOT SITE NODE_MODULES SHOTS OUT
//
// ROOT is the source tree, SITE what scripts/web built, SHOTS the simulator's pictures of the
// frames the test compares (FRAME.png, made with the same keys on the same frames), OUT a folder
// for the screenshots it takes. It prints a line per check and exits 1 when one fails:
//  - the first key lets the sound play, read before the test itself has touched the page (an
//    evaluation by the test counts as a gesture of the player's and would let it play at once);
//  - the pictures are the simulator's, keys reach the game, the run pauses with the focus, a
//    record is kept in the browser's storage and two tabs keep both of theirs;
//  - on a phone (390 x 844 and 844 x 390, touch): nothing of the frame is cut, the controls do
//    not cover it, and the game plays by touch alone (buttons, two fingers, a swipe);
//  - a desktop's 1920 x 1080 gets the largest 4:3 frame;
//  - on a slow network (1.6 Mbit/s, 150 ms) the bytes on the wire and the time to the first
//    frame are within budget, and a second load after going offline plays, records included;
//  - the sound's controls: the mute button and the two volumes set the game's settings, M in the
//    game turns the button, the keys stay the game's after a control is used, the settings
//    outlive the page, mute silences what the page plays, and the controls and their panel stay
//    off the frame on the phones and the desktops;
//  - replays: a best run is kept in the browser's storage, listed, downloaded and shared as a
//    link; a replay the native game made plays in the page to the same time, and one the page
//    made plays natively (build/pokotan-sim) to the same distance; a refused file or link is
//    said and the game plays on; the Replays control and the replay's bar stay off the frame;
//  - each failure is said on the page: a file missing on the server, file://, no IndexedDB, a
//    storage that refuses, a sound that cannot start;
//  - the steps follow a 60 Hz display's refreshes.
import { execFileSync, spawn } from 'node:child_process';
import os from 'node:os';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { createRequire } from 'node:module';
import { decodePng } from './png.mjs';

const [ROOT, SITE, NODE_MODULES, SHOTS, OUT] = process.argv.slice(2);
// Frames the page is held at, and the keys that go in before the next frame; run.sh plays the
// same keys in the simulator.
export const STEPS = [
  { frame: 60, keys: ['z'] }, { frame: 90, keys: ['z'] }, { frame: 120, keys: ['z'] },
  { frame: 150, keys: [] },
];
const SHOWN = [60, 150];
const CHROMIUM = '/usr/bin/chromium';
// playwright-core adds --headless, --no-sandbox and a fresh profile itself, and lets sound play
// without a gesture: that is taken back, so sound waits for one, as in a player's browser.
const CHROMIUM_ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--force-color-profile=srgb', '--autoplay-policy=document-user-activation-required'];
const CHROMIUM_DEFAULTS_DROPPED = ['--autoplay-policy=no-user-gesture-required'];
const PHONE = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const BUDGET_BYTES = 1.5e6;
const BUDGET_FIRST_FRAME_MS = 8000;
const SLOW_NETWORK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
  uploadThroughput: 0.75e6 / 8 };
// The pad slots the default button map gives jump, slide and decide.
const SLOT = { up: 3, down: 0, decide: 7 };

let failed = 0;
function check(name, ok, detail = '') {
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}

function serve(site) {
  const server = spawn('python3', [path.join(ROOT, 'web', 'serve.py'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    readline.createInterface({ input: server.stdout }).once('line', (line) => {
      const port = /:(\d+)\//.exec(line);
      if (port) resolve({ server, origin: `http://127.0.0.1:${port[1]}` });
      else reject(new Error(`serve.py said: ${line}`));
    });
    server.once('exit', (code) => reject(new Error(`serve.py ended with ${code}`)));
  });
}

const state = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._pokotan_state())));
const frame = (page) => page.evaluate(() => Module._pokotan_frame());
const timings = (page, restart = 0) => page.evaluate(
  (r) => JSON.parse(Module.UTF8ToString(Module._pokotan_timings(r))), restart);
const running = () => window.Module && Module.calledRun && Module._pokotan_frame &&
  Module._pokotan_frame() > 30;
const sound = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._pokotan_sound())));
const watching = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._pokotan_watching())));
// best-normal.replay as the native simulator kept it (run.sh): the second course in 84384 ms.
const NATIVE_TIME = 84384;
const nativeReplay = () => fs.readFileSync(path.join(SHOTS, 'native', 'best-normal.replay'));
const replayLink = (origin, bytes) => `${origin}/#replay=${Buffer.from(bytes).toString('base64url')}`;

function watch(page, problems) {
  page.on('console', (message) => {
    // The game's own log comes as warnings: a picture or sound it cannot use is a problem too.
    if (message.type() === 'error' || /cannot (load|decode)/.test(message.text())) {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  // A request cut short because the page went away is not a failure of the page.
  page.on('requestfailed', (request) => {
    if (request.failure().errorText !== 'net::ERR_ABORTED') {
      problems.push(`request failed: ${request.url()} ${request.failure().errorText}`);
    }
  });
}

async function open(context, url, problems = []) {
  const page = await context.newPage();
  watch(page, problems);
  await page.goto(url, { timeout: 60000 });
  await page.waitForFunction(running, null, { timeout: 60000 });
  return page;
}

async function until(page, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await state(page);
    if (test(value) || Date.now() > end) return value;
    await page.waitForTimeout(50);
  }
}

async function tap(page, key, settleMs = 150) {
  await page.keyboard.press(key);
  await page.waitForTimeout(settleMs);
}

async function shoot(page, name) {
  const file = path.join(OUT, `${name}.png`);
  await page.screenshot({ path: file });
  console.log(`     screenshot ${file}`);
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

// SDL blends a picture's translucent pixels over the frame by its MMX code on an x86 desktop,
// s·a/256 + d·(255 − a)/256 each rounded down, and by plain C in WebAssembly, d + (s − d)·a/256
// rounded down. The C sum is never below the MMX one and at most 2 levels above it (the two
// roundings and the d/256 the MMX weights leave out), so the page's pixel is the simulator's or
// brighter by up to 2 levels for each translucent layer over it. The title's words are the
// layers that stack: each glyph's cell (18 pixels) is wider than its letter, so the soft edge
// of one letter lies under the next one's cell, two layers.
const kBlendRounding = 2;  // levels, for each translucent layer
const kLayersStacked = 2;
const kMostRounded = 0.02;  // of the pixels (a frame before or after differs in all, most by 3 or more)

// What is wrong with the picture, or '' when it is the expected one within the blends' rounding.
function comparePictures(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return `size ${actual.width}x${actual.height}, wanted ${expected.width}x${expected.height}`;
  }
  let different = 0;
  let most = 0;
  let darker = 0;
  let first = '';
  for (let i = 0; i < actual.rgba.length; i += 4) {
    const a = [...actual.rgba.slice(i, i + 3)];
    const e = [...expected.rgba.slice(i, i + 3)];  // the canvas is opaque, as the shot is
    if (a.every((v, k) => v === e[k])) continue;
    most = Math.max(most, ...a.map((v, k) => Math.abs(v - e[k])));
    if (a.some((v, k) => v < e[k])) darker++;
    if (!different) first = `first at (${(i / 4) % actual.width}, ${Math.floor(i / 4 / actual.width)}): ${a} instead of ${e}`;
    different++;
  }
  const rounded = !darker && most <= kBlendRounding * kLayersStacked &&
    different <= kMostRounded * actual.width * actual.height;
  return rounded ? '' : `${different} pixels differ by up to ${most}, ${darker} of them darker, ${first}`;
}

// Where an element is on the page, in CSS pixels.
const box = (page, selector) => page.locator(selector).boundingBox();
const inside = (inner, outer) => inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 &&
  inner.y + inner.height <= outer.y + outer.height + 0.5;
const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
  b.y < a.y + a.height;
const centre = (b) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });

// ---- the sound, the pictures, the keys, the focus ----

async function soundWaitsForAKey(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 } });
  // The page's own state, written to its console as it changes: nothing the test evaluates.
  await context.addInitScript(() => {
    let said = '';
    setInterval(() => {
      const m = window.Module;
      const audio = m && m.SDL2 && m.SDL2.audioContext;
      const now = `${m && m.calledRun && m._pokotan_frame() > 30 ? 'playing' : 'loading'} ` +
        `sound ${audio ? audio.state : 'none'}`;
      if (now !== said) console.log(`probe: ${(said = now)}`);
    }, 20);
  });
  const page = await context.newPage();
  const said = [];
  page.on('console', (message) => said.push(message.text()));
  await page.goto(`${origin}/`, { timeout: 60000 });
  const playing = () => said.some((text) => text.startsWith('probe: playing'));
  for (let i = 0; i < 600 && !playing(); i++) await new Promise((r) => setTimeout(r, 100));
  const before = said.filter((text) => text.startsWith('probe: playing')).pop();
  await page.keyboard.press('z');
  await page.waitForTimeout(500);
  const after = said.filter((text) => text.startsWith('probe:')).pop();
  check('the sound waits for the first key, then plays',
    before === 'probe: playing sound suspended' && after === 'probe: playing sound running',
    `before the key "${before}", after "${after}"`);
  await context.close();
}

async function picturesKeysAndFocus(context, origin, problems) {
  const page = await open(context, `${origin}/`, problems);
  check('the page is the game\'s: title, icon and manifest',
    (await page.title()) === 'ぽこたんらん！' &&
    (await page.evaluate(() => document.querySelector('link[rel=manifest]').href)).endsWith('/manifest.webmanifest'));
  for (const step of STEPS) {
    const held = await holdAt(page, step.frame);
    if (SHOWN.includes(step.frame)) {
      const difference = comparePictures(held.pixels,
        decodePng(fs.readFileSync(path.join(SHOTS, `${step.frame}.png`))));
      check(`frame ${held.shown} is the simulator's picture of frame ${step.frame}`,
        held.shown === step.frame && !difference, difference);
    }
    for (const key of step.keys) await page.keyboard.press(key);
  }
  await page.evaluate(() => Module._pokotan_hold_at(0));
  const countdown = await until(page, (s) => s.stageNo === 1 && s.playState === 3, 5000);
  check('keys reach the game: title, menu, course menu, a course\'s countdown',
    countdown.stageNo === 1 && countdown.playState === 3 && countdown.gameMode === 0,
    JSON.stringify(countdown));
  await shoot(page, 'desktop-1100x860-countdown');
  check('arrow keys do not scroll the page', (await page.evaluate(() => window.scrollY)) === 0);

  // A headless browser has no other window to lose the focus to: the page gets the events a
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
    const run = await until(page, (s) => s.playState === 0, 5000);
    await page.evaluate(loss);
    const paused = await until(page, (s) => s.playState === 1, 3000);
    check(`${what} pauses the run`, run.playState === 0 && paused.playState === 1,
      JSON.stringify(paused));
    await page.evaluate(() => {
      delete document.visibilityState;
      delete document.hidden;
      window.dispatchEvent(new FocusEvent('focus'));
    });
    await tap(page, 'z');  // resume
  }
  return page;
}

// On a 60 Hz display one step a refresh: no refresh shows two steps or none.
async function stepsFollowTheRefresh(page) {
  await page.waitForTimeout(1500);
  await timings(page, 1);
  await page.waitForTimeout(10000);
  const t = await timings(page);
  const seconds = t.measuredMs / 1000;
  const refreshHz = t.refreshes / seconds;
  const hitchRate = t.hitches / seconds;
  const timeRate = t.gameMs / t.measuredMs;
  const sixty = Math.abs(refreshHz - 60) <= 2.4;
  console.log(`     steps: ${t.refreshes} refreshes in ${seconds.toFixed(1)} s (${refreshHz.toFixed(1)} Hz), ` +
    `${t.hitches} with no step or two (${hitchRate.toFixed(2)}/s), game time ${(100 * timeRate).toFixed(1)} % ` +
    `of real time, ${t.followsRefresh ? 'one step a refresh' : 'the 16 ms clock'}; frame work mean ` +
    `${t.workMeanMs.toFixed(2)} ms, p99 ${t.workP99Ms.toFixed(2)} ms`);
  if (sixty) {
    check('on a 60 Hz display each refresh shows one step', t.followsRefresh && hitchRate <= 0.1,
      `${hitchRate.toFixed(2)} hitches a second`);
  } else {
    check('off 60 Hz the game keeps the clock\'s time', !t.followsRefresh &&
      Math.abs(timeRate - 1) < 0.05, `${refreshHz.toFixed(1)} Hz, time ${timeRate.toFixed(3)}`);
  }
}

// ---- records: kept, and two tabs keep both ----

async function playEndlessToItsEnd(page) {
  await tap(page, 'z');
  await tap(page, 'ArrowDown');
  await tap(page, 'z');
  return until(page, (s) => s.bestDistance > 0, 120000);
}

// A course time saved in one tab while another, opened before it, plays an endless run to its
// end: the second save must keep the first tab's time.
async function twoTabs(browser, origin) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const later = await open(context, `${origin}/`);
  const first = await open(context, `${origin}/`);
  const courseTime = 61234;
  await first.evaluate((time) => {
    const record = new DataView(new ArrayBuffer(20));
    [0, time, 599999, 599999, 0].forEach((v, i) => record.setInt32(4 * i, v, true));
    FS.writeFile('/tmp/won.dat', new Uint8Array(record.buffer));
    Module.ccall('pokotan_merge_records', null, ['string'], ['/tmp/won.dat']);  // then it saves
  }, courseTime);
  await first.waitForTimeout(1000);
  await later.bringToFront();  // a tab behind another is not refreshed
  const ended = await playEndlessToItsEnd(later);
  await later.waitForTimeout(1500);
  const told = await state(first);
  const third = await open(context, `${origin}/`);
  const kept = await until(third, (s) => s.bestDistance > 0, 5000);
  check('two tabs keep both records', kept.bestTime[0] === courseTime &&
    ended.bestDistance > 0 && kept.bestDistance === ended.bestDistance,
    `stored ${JSON.stringify(kept.bestTime)} and ${kept.bestDistance}, saved ${courseTime} and ${ended.bestDistance}`);
  check('the other tab hears of the new record',
    ended.bestDistance > 0 && told.bestDistance === ended.bestDistance,
    `${told.bestDistance}`);
  await context.close();
}

// ---- phone ----

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

async function tapAt(cdp, page, point, holdMs = 80) {
  await touch(cdp, 'touchStart', [{ x: point.x, y: point.y, id: 1 }]);
  await page.waitForTimeout(holdMs);
  await touch(cdp, 'touchEnd', []);
  await page.waitForTimeout(120);
}

// What a finger may touch that is smaller than 44 x 44 CSS pixels.
const smallTargets = (page) => page.evaluate(() => [...document.querySelectorAll(
  'button, input[type=range], .open-file')].filter((e) => e.offsetParent !== null).map((e) => {
  const b = e.getBoundingClientRect();
  return { id: e.id || e.className || e.textContent.trim(), width: Math.round(b.width),
    height: Math.round(b.height) };
}).filter((b) => b.width < 44 || b.height < 44));

// The page as wide as the screen: nothing to scroll sideways.
const pageWidth = (page) => page.evaluate(() => Math.max(document.documentElement.scrollWidth,
  document.body.scrollWidth));

async function layout(page, what) {
  const viewport = page.viewportSize();
  const frameBox = await box(page, '#canvas');
  const small = await smallTargets(page);
  check(`${what}: every touch target is 44 x 44 CSS pixels or more`, small.length === 0,
    JSON.stringify(small));
  const wide = await pageWidth(page);
  check(`${what}: the page is no wider than the screen`, wide <= viewport.width,
    `${wide} px on ${viewport.width}`);
  const controls = await Promise.all(['#touch-up', '#touch-down', '#touch-decide', '#touch-back',
    '#touch-pause', '#mute', '#sound-open', '#replays-open', '#full'].map((id) => box(page, id)));
  const page0 = { x: 0, y: 0, width: viewport.width, height: viewport.height };
  const shown = controls.slice(0, 8).every((b) => b && b.width >= 44 && b.height >= 44);
  check(`${what}: nothing of the frame is cut`, inside(frameBox, page0), JSON.stringify(frameBox));
  check(`${what}: the controls are thumb-sized, on the page, off the frame (and full screen too)`, shown &&
    controls.every((b) => inside(b, page0) && !overlaps(b, frameBox)),
    JSON.stringify(controls.map((b) => b && [b.x, b.y, b.width, b.height].map(Math.round))));
  return frameBox;
}

async function phone(browser, origin, viewport, name) {
  const context = await browser.newContext({ ...PHONE, viewport, serviceWorkers: 'block' });
  const page = await open(context, `${origin}/`);
  const cdp = await context.newCDPSession(page);
  const what = `phone ${viewport.width}x${viewport.height}`;
  await page.waitForTimeout(300);
  const frameBox = await layout(page, what);
  await shoot(page, `${name}-title`);
  const at = async (id) => centre(await box(page, id));
  await soundByTouch(page, cdp, what, name, frameBox);
  await replaysByTouch(page, cdp, what, name, frameBox);
  // Title, menu, course menu, the first course: by the on-screen decide button alone.
  for (let i = 0; i < 3; i++) {
    await tapAt(cdp, page, await at('#touch-decide'));
    await page.waitForTimeout(250);
  }
  const run = await until(page, (s) => s.stageNo === 1 && s.loopMode === 1 &&
    s.playState === 0 && s.player, 8000);
  check(`${what}: a tap on the decide button starts a course`, run.stageNo === 1 &&
    run.playState === 0 && run.player, JSON.stringify(run));
  if (!run.player) return context.close();
  // A tap on jump: the cat rises.
  const ground = (await state(page)).player.y;
  await tapAt(cdp, page, await at('#touch-up'), 50);
  const jumped = await until(page, (s) => s.player && s.player.y < ground - 20, 1500);
  check(`${what}: a tap on jump makes the cat jump`, jumped.player.y < ground - 20,
    `y ${ground} -> ${jumped.player.y}`);
  await page.waitForTimeout(1200);
  const standing = (await state(page)).player.y;
  await tapAt(cdp, page, { x: frameBox.x + frameBox.width / 2, y: frameBox.y + frameBox.height / 2 }, 50);
  const hopped = await until(page, (s) => s.player && s.player.y < standing - 20, 1500);
  check(`${what}: a tap on the frame makes the cat jump`, hopped.player.y < standing - 20,
    `y ${standing} -> ${hopped.player.y}`);
  await page.waitForTimeout(1200);
  // Two fingers: slide held, jump tapped and let go; the slide holds through. (A start lists
  // the fingers on the screen, an end the one lifted.)
  const slide = await at('#touch-down');
  const jump = await at('#touch-up');
  await touch(cdp, 'touchStart', [{ ...slide, id: 1 }]);
  await page.waitForTimeout(100);
  const sliding = await state(page);
  await touch(cdp, 'touchStart', [{ ...slide, id: 1 }, { ...jump, id: 2 }]);
  await page.waitForTimeout(100);
  const both = await state(page);
  await touch(cdp, 'touchEnd', [{ ...jump, id: 2 }]);
  await page.waitForTimeout(100);
  const still = await state(page);
  await touch(cdp, 'touchEnd', []);
  await page.waitForTimeout(100);
  const released = await state(page);
  check(`${what}: two fingers hold slide and tap jump, each let go on its own`,
    sliding.slots[SLOT.down] > 0 && both.slots[SLOT.down] > sliding.slots[SLOT.down] &&
    both.slots[SLOT.up] > 0 && still.slots[SLOT.up] === 0 &&
    still.slots[SLOT.down] > both.slots[SLOT.down] && released.slots[SLOT.down] === 0,
    [sliding, both, still, released].map((s) => `up ${s.slots[SLOT.up]} down ${s.slots[SLOT.down]}`).join(', '));
  await shoot(page, `${name}-run`);
  // A swipe up on the frame jumps too.
  await page.waitForTimeout(800);
  const before = (await state(page)).player.y;
  const from = { x: frameBox.x + frameBox.width / 2, y: frameBox.y + frameBox.height * 0.7 };
  await touch(cdp, 'touchStart', [{ ...from, id: 3 }]);
  for (let dy = 10; dy <= 60; dy += 10) {
    await touch(cdp, 'touchMove', [{ x: from.x, y: from.y - dy, id: 3 }]);
    await page.waitForTimeout(16);
  }
  await touch(cdp, 'touchEnd', []);
  const swiped = await until(page, (s) => s.player && s.player.y < before - 20, 1500);
  check(`${what}: a swipe up on the frame jumps`, swiped.player.y < before - 20,
    `y ${before} -> ${swiped.player.y}`);
  // A key hides the controls, the next touch brings them back.
  await page.keyboard.press('Shift');
  const hidden = await page.locator('#controls').isHidden();
  await tapAt(cdp, page, { x: 5, y: 5 });
  check(`${what}: a key hides the controls and a touch shows them`,
    hidden && await page.locator('#controls').isVisible());
  await replayShownOnAPhone(context, origin, what, name);
  await context.close();
}

// The Replays control opened by a finger: its panel off the frame, listing a kept run.
async function replaysByTouch(page, cdp, what, name, frameBox) {
  await page.evaluate((bytes) => FS.writeFile('/game/best-normal.replay', new Uint8Array(bytes)),
    [...nativeReplay()]);
  await tapAt(cdp, page, centre(await box(page, '#replays-open')));
  const listed = await page.locator('#replays-list li .title').allInnerTexts();
  await offTheFrame(page, `${what}: the Replays control and its open panel`, frameBox,
    ['#replays-open', '#replays-panel']);
  const smallInReplays = await smallTargets(page);
  check(`${what}: with the replays open, every touch target is 44 x 44 or more`,
    smallInReplays.length === 0, JSON.stringify(smallInReplays));
  await shoot(page, `${name}-replays`);
  await tapAt(cdp, page, centre(await box(page, '#replays-open')));
  check(`${what}: a finger opens the Replays panel with the kept run, and closes it`,
    listed.join() === 'NORMAL 1:24.384' && await page.locator('#replays-panel').isHidden(),
    JSON.stringify(listed));
}

// A replay's link opened on the phone: the replay plays, the player's buttons are put away and
// the bar that says so is off the frame.
async function replayShownOnAPhone(context, origin, what, name) {
  const page = await open(context, replayLink(origin, nativeReplay()));
  await page.waitForTimeout(500);
  const playing = await watching(page);
  const frameBox = await box(page, '#canvas');
  await offTheFrame(page, `${what}: the replay's bar`, frameBox, ['#replay-bar']);
  await shoot(page, `${name}-replay-playing`);
  check(`${what}: a replay's link plays it, without the player's buttons`,
    playing && playing.title === 'NORMAL 1:24.384' && playing.framesLeft > 0 &&
    await page.locator('#controls').isHidden(), JSON.stringify(playing));
  await page.close();
}

// The phone's screen shows the frame at a whole number of its own pixels a game pixel: each
// pixel of the game's picture a 2 x 2 block of the same colour in the screenshot (3 screen
// pixels a CSS pixel on a 390 or 360 wide phone).
async function crispOnAPhone(browser, origin, viewport, name) {
  const context = await browser.newContext({ ...PHONE, viewport, serviceWorkers: 'block' });
  const page = await open(context, `${origin}/`);
  const what = `phone ${viewport.width}x${viewport.height}`;
  await page.waitForTimeout(300);
  const frameBox = await layout(page, what);
  const held = await holdAt(page, (await frame(page)) + 2);
  const file = path.join(OUT, `${name}-title.png`);
  await page.screenshot({ path: file });
  console.log(`     screenshot ${file}`);
  const shot = decodePng(fs.readFileSync(file));
  const ratio = PHONE.deviceScaleFactor;
  const left = Math.round(frameBox.x * ratio);
  const top = Math.round(frameBox.y * ratio);
  const scale = Math.round(frameBox.width * ratio / 512);
  let wrong = 0;
  let first = '';
  for (let y = 0; y < 384; y++) {
    for (let x = 0; x < 512; x++) {
      const i = 4 * (y * 512 + x);
      const want = held.pixels.rgba.slice(i, i + 3);
      for (let dy = 0; dy < scale; dy++) {
        for (let dx = 0; dx < scale; dx++) {
          const j = 4 * ((top + scale * y + dy) * shot.width + left + scale * x + dx);
          const got = shot.rgba.slice(j, j + 3);
          if (got.some((v, k) => Math.abs(v - want[k]) > 1)) {
            if (!wrong) first = `game pixel (${x}, ${y}): ${[...got]} instead of ${[...want]}`;
            wrong++;
          }
        }
      }
    }
  }
  check(`${what}: the frame is crisp, each game pixel a ${scale} x ${scale} block of the ` +
    `screen's pixels`, scale === 2 && Math.abs(frameBox.width * ratio - 1024) < 0.5 && wrong === 0,
    `${frameBox.width * ratio} screen pixels wide, ${wrong} screen pixels off${first ? `, ${first}` : ''}`);
  await context.close();
}

// Enter, Space and a click on the frame go from the title through the menus into a course, as
// Z does, on a desktop whose button map leaves them free.
async function startByEnterSpaceOrClick(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
    serviceWorkers: 'block' });
  const ways = {
    Enter: (page) => page.keyboard.press('Enter'),
    Space: (page) => page.keyboard.press(' '),
    'a click on the frame': async (page) => {
      const b = await box(page, '#canvas');
      await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
    },
  };
  for (const [way, act] of Object.entries(ways)) {
    const page = await open(context, `${origin}/`);
    for (let i = 0; i < 3; i++) {
      await act(page);
      await page.waitForTimeout(300);
    }
    const course = await until(page, (s) => s.stageNo === 1 && s.loopMode === 1, 5000);
    check(`${way} starts the game: title, menu, course menu, a course`,
      course.stageNo === 1 && course.gameMode === 0, JSON.stringify(course));
    await page.close();
  }
  await context.close();
}

// A player whose browser prefers Japanese gets the pictures with words in Japanese before the
// title, and not the English ones; when the game's settings turn to English the page brings
// those and speaks English too.
async function picturesInTheGamesLanguage(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
    serviceWorkers: 'block', locale: 'ja-JP' });
  const page = await context.newPage();
  const asked = [];
  page.on('request', (request) => asked.push(new URL(request.url()).pathname));
  await page.goto(`${origin}/`, { timeout: 60000 });
  await page.waitForFunction(running, null, { timeout: 60000 });
  const before = { asked: [...asked], lang: await page.evaluate(() => document.documentElement.lang) };
  await page.evaluate(() => {
    FS.writeFile('/game/settings.txt', 'language en\n');
    Module.pokotanLanguage();
  });
  await page.waitForTimeout(1000);
  const after = { asked: [...asked], lang: await page.evaluate(() => document.documentElement.lang) };
  check('a Japanese browser gets the Japanese pictures first, the English ones only once the ' +
    'game turns to English',
    before.asked.includes('/pokotan-ja.data') && !before.asked.includes('/pokotan-en.data') &&
    before.lang === 'ja' && after.asked.includes('/pokotan-en.data') && after.lang === 'en',
    JSON.stringify({ before, after }));
  await context.close();
}

async function desktop(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 },
    serviceWorkers: 'block' });
  const page = await open(context, `${origin}/`);
  const frameBox = await box(page, '#canvas');
  check('a 1920x1080 page shows the frame at twice its size, 1024x768, centred',
    frameBox.width === 1024 && frameBox.height === 768 && frameBox.x === 448 && frameBox.y === 156,
    JSON.stringify(frameBox));
  check('no touch controls without a touch', await page.locator('#controls').isHidden());
  await shoot(page, 'desktop-1920x1080-title');
  await page.click('#sound-open');
  await soundOffTheFrame(page, 'desktop 1920x1080', frameBox);
  await shoot(page, 'desktop-1920x1080-sound');
  await page.evaluate((bytes) => FS.writeFile('/game/best-normal.replay', new Uint8Array(bytes)),
    [...nativeReplay()]);
  await page.click('#replays-open');
  await offTheFrame(page, 'desktop 1920x1080: the Replays control and its open panel', frameBox,
    ['#replays-open', '#replays-panel']);
  await shoot(page, 'desktop-1920x1080-replays');
  await context.close();
}

// ---- the sound's controls ----

// The mute button, the volumes' opener and, once it is open, the panel: on the page, off the
// frame.
async function soundOffTheFrame(page, what, frameBox) {
  const viewport = page.viewportSize();
  const page0 = { x: 0, y: 0, width: viewport.width, height: viewport.height };
  const boxes = {};
  for (const id of ['#mute', '#sound-open', '#sound-panel']) boxes[id] = await box(page, id);
  const wrong = Object.entries(boxes).filter(([, b]) => !b || !inside(b, page0) ||
    overlaps(b, frameBox)).map(([id, b]) => `${id} ${JSON.stringify(b)}`);
  check(`${what}: the sound's buttons and its open panel are on the page, off the frame`,
    wrong.length === 0, wrong.join(', ') || `frame ${JSON.stringify(frameBox)}`);
}

// Each of the elements is on the page and off the frame.
async function offTheFrame(page, what, frameBox, ids) {
  const viewport = page.viewportSize();
  const page0 = { x: 0, y: 0, width: viewport.width, height: viewport.height };
  const wrong = [];
  for (const id of ids) {
    const b = await box(page, id);
    if (!b || !inside(b, page0) || overlaps(b, frameBox)) wrong.push(`${id} ${JSON.stringify(b)}`);
  }
  check(`${what}: on the page, off the frame`, wrong.length === 0,
    wrong.join(', ') || `frame ${JSON.stringify(frameBox)}`);
}

// Every sample the page sends to the speakers passes an analyser as well: the loudest of them
// over a while, 0 for silence.
async function tapTheSpeakers(context) {
  await context.addInitScript(() => {
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode) {
        const audio = target.context;
        if (!audio.pokotanTap) {
          audio.pokotanTap = audio.createAnalyser();
          audio.pokotanTap.fftSize = 2048;
          const quiet = audio.createGain();  // pulls the analyser without being heard twice
          quiet.gain.value = 0;
          connect.call(audio.pokotanTap, quiet);
          connect.call(quiet, target);
        }
        connect.call(this, audio.pokotanTap);
      }
      return connect.call(this, target, ...rest);
    };
  });
}

async function loudest(page, ms = 800) {
  return page.evaluate(async (ms) => {
    const tap = Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.pokotanTap;
    if (!tap) return -1;
    const samples = new Float32Array(tap.fftSize);
    let most = 0;
    for (const end = performance.now() + ms; performance.now() < end;) {
      tap.getFloatTimeDomainData(samples);
      for (const v of samples) most = Math.max(most, Math.abs(v));
      await new Promise((r) => setTimeout(r, 20));
    }
    return most;
  }, ms);
}

// What the slider shows and what the game holds.
async function sliders(page) {
  return page.evaluate(() => ({ music: Number(document.getElementById('music').value),
    effects: Number(document.getElementById('effects').value),
    shown: [document.getElementById('music-value').textContent,
      document.getElementById('effects-value').textContent].join(' ') }));
}

const muteShown = (page) => page.getAttribute('#mute', 'aria-pressed');
const focusInControls = (page) => page.evaluate(() =>
  !!document.activeElement.closest('#sound, #sound-panel'));

// A desktop with a mouse: the controls set the game's settings, the keys are still the game's
// after the controls are used, mute silences the page's sound, M in the game turns the button,
// and the settings outlive the page.
async function soundByMouse(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
    serviceWorkers: 'block' });
  await tapTheSpeakers(context);
  const page = await open(context, `${origin}/`);
  const first = await sound(page);
  check('the sound starts at the game\'s own volumes, not muted',
    first.music === 10 && first.effects === 10 && !first.muted, JSON.stringify(first));

  await page.click('#mute');
  const muted = { game: await sound(page), shown: await muteShown(page),
    focused: await focusInControls(page) };
  await page.click('#mute');
  const unmuted = { game: await sound(page), shown: await muteShown(page) };
  check('the mute button mutes and unmutes the game, and shows it',
    muted.game.muted && muted.shown === 'true' && !unmuted.game.muted && unmuted.shown === 'false' &&
    muted.game.music === 10 && muted.game.effects === 10,
    JSON.stringify({ muted, unmuted }));

  // A click at the middle of the music's slider, the effects' dragged from its end to its start.
  await page.click('#sound-open');
  const frameBox = await box(page, '#canvas');
  await soundOffTheFrame(page, 'desktop 1100x860', frameBox);
  await shoot(page, 'desktop-1100x860-sound');
  const music = await box(page, '#music');
  const effects = await box(page, '#effects');
  await page.mouse.click(music.x + music.width / 2, music.y + music.height / 2);
  const y = effects.y + effects.height / 2;
  await page.mouse.move(effects.x + effects.width - 4, y);
  await page.mouse.down();
  await page.mouse.move(effects.x + effects.width / 2, y, { steps: 4 });
  const midDrag = await sound(page);
  await page.mouse.move(effects.x - 20, y, { steps: 4 });
  await page.mouse.up();
  const set = await sound(page);
  const shown = await sliders(page);
  check('the sliders set the music\'s and the effects\' volumes, heard as they move',
    set.music === 5 && set.effects === 0 && !set.muted && midDrag.effects > 0 &&
    midDrag.effects < 10 && shown.music === 5 && shown.effects === 0 && shown.shown === '5 0',
    JSON.stringify({ midDrag, set, shown }));

  // The keys are the game's again: no control keeps the focus, the arrows move no slider, and Z
  // goes from the title through the menus to a course.
  const focusedAfter = await focusInControls(page);
  for (const key of ['ArrowLeft', 'ArrowRight', 'ArrowLeft']) await tap(page, key, 50);
  const afterArrows = { game: await sound(page), shown: await sliders(page) };
  for (let i = 0; i < 3; i++) await tap(page, 'z', 300);
  const course = await until(page, (s) => s.stageNo === 1 && s.player, 5000);
  check('after the controls are used the keys reach the game, not the controls',
    !muted.focused && !focusedAfter && afterArrows.game.music === 5 &&
    afterArrows.game.effects === 0 && afterArrows.shown.music === 5 &&
    afterArrows.shown.effects === 0 && course.stageNo === 1,
    JSON.stringify({ focused: [muted.focused, focusedAfter], afterArrows, course }));

  // A click outside closes the panel.
  await page.mouse.click(frameBox.x + frameBox.width / 2, frameBox.y + frameBox.height / 2);
  check('a click outside the panel closes it', await page.locator('#sound-panel').isHidden());

  // The course plays its music: mute silences it, unmute brings it back.
  const loud = await loudest(page);
  await page.click('#mute');
  await page.waitForTimeout(400);  // what was already queued for the speakers
  const silent = await loudest(page);
  await page.click('#mute');
  await page.waitForTimeout(400);
  const again = await loudest(page);
  check('mute silences what the page plays, unmute brings it back',
    loud > 0.01 && silent === 0 && again > 0.01,
    `loudest sample ${loud.toFixed(4)}, muted ${silent.toFixed(4)}, unmuted ${again.toFixed(4)}`);

  // M in the game, both ways: the button follows.
  const turns = [];
  for (const wanted of ['true', 'false']) {
    await page.keyboard.press('m');
    await page.waitForFunction((w) => document.getElementById('mute').getAttribute('aria-pressed') === w,
      wanted, { timeout: 2000 }).catch(() => {});
    turns.push({ game: (await sound(page)).muted, shown: await muteShown(page) });
  }
  check('M in the game mutes and unmutes, and the page\'s button follows',
    turns[0].game === true && turns[0].shown === 'true' && turns[1].game === false &&
    turns[1].shown === 'false', JSON.stringify(turns));

  // Muted, at volumes of the player's own: kept through a reload.
  await page.click('#mute');
  const kept = await sound(page);
  await page.waitForTimeout(1000);  // the storage's write is asynchronous
  await page.reload();
  await page.waitForFunction(running, null, { timeout: 60000 });
  await page.waitForTimeout(300);
  const read = await sound(page);
  await page.click('#sound-open');
  const readShown = { mute: await muteShown(page), ...(await sliders(page)) };
  await shoot(page, 'desktop-1100x860-sound-kept');
  check('the sound\'s settings outlive the page, and its controls show them',
    kept.music === 5 && kept.effects === 0 && kept.muted &&
    JSON.stringify(read) === JSON.stringify(kept) && readShown.mute === 'true' &&
    readShown.music === 5 && readShown.effects === 0 && readShown.shown === '5 0',
    JSON.stringify({ kept, read, readShown }));
  await context.close();
}

// A phone: the sound's buttons answer a finger, the panel opens off the frame and its slider
// follows a tap.
async function soundByTouch(page, cdp, what, name, frameBox) {
  const at = async (id) => centre(await box(page, id));
  await tapAt(cdp, page, await at('#mute'));
  const muted = await sound(page);
  await tapAt(cdp, page, await at('#mute'));
  const unmuted = await sound(page);
  await tapAt(cdp, page, await at('#sound-open'));
  await soundOffTheFrame(page, what, frameBox);
  const smallInPanel = await smallTargets(page);
  check(`${what}: with the volumes open, every touch target is 44 x 44 or more`,
    smallInPanel.length === 0, JSON.stringify(smallInPanel));
  await shoot(page, `${name}-sound`);
  const music = await box(page, '#music');
  await tapAt(cdp, page, { x: music.x + 2, y: music.y + music.height / 2 });
  const quiet = await sound(page);
  await tapAt(cdp, page, { x: music.x + music.width - 2, y: music.y + music.height / 2 });
  const loud = await sound(page);
  await tapAt(cdp, page, await at('#sound-open'));
  check(`${what}: a finger mutes and unmutes, and sets the music's volume`,
    muted.muted && !unmuted.muted && quiet.music === 0 && loud.music === 10 &&
    await page.locator('#sound-panel').isHidden(),
    JSON.stringify({ muted, unmuted, quiet, loud }));
}

// ---- replays ----

// The endless run just played in the page, kept with the records: listed after the page was
// opened again, downloaded, and played by the native simulator to the same distance; its link
// copied and opened plays it in the page.
async function pageReplayPlaysNatively(context, page, origin, distance) {
  await page.click('#replays-open');
  const entry = page.locator('#replays-list li[data-file="best-endless.replay"]');
  const title = await entry.locator('.title').innerText().catch(() => '');
  check('the endless run\'s replay is kept and listed after the page is opened again',
    title === `ENDLESS ${distance} m`, title || 'not listed');
  if (!title) return;
  const [download] = await Promise.all([page.waitForEvent('download'),
    entry.locator('button', { hasText: 'Download' }).click()]);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pokotan-replay-'));
  try {
    const file = path.join(folder, download.suggestedFilename());
    await download.saveAs(file);
    for (const data of ['gazo', 'oto', 'csv']) {
      fs.symlinkSync(path.join(ROOT, 'data', data), path.join(folder, data));
    }
    execFileSync(path.join(ROOT, 'build', 'pokotan-sim'), ['--replay', file, '--trace',
      'trace.jsonl', '--no-draw'], { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
    const lines = fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8').trim().split('\n');
    const last = JSON.parse(lines[lines.length - 1]);
    check('the page\'s endless replay, downloaded, plays natively to the page\'s distance',
      download.suggestedFilename() === 'best-endless.replay' && last.gameMode === 3 &&
      last.bestDistance === distance,
      `${download.suggestedFilename()}: ${lines.length} frames, the last at gameMode ` +
      `${last.gameMode} with bestDistance ${last.bestDistance}; the page's ${distance}`);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }

  await entry.locator('button', { hasText: 'Copy link' }).click();
  await page.waitForFunction(() => /copied/.test(document.getElementById('replays-said').textContent),
    null, { timeout: 3000 }).catch(() => {});
  const link = await page.evaluate(() => navigator.clipboard.readText());
  const linked = await open(context, link);
  const playing = await watching(linked);
  check('the copied link plays the endless run',
    link.startsWith(`${origin}/#replay=`) && playing && playing.title === `ENDLESS ${distance} m`,
    `${link.slice(0, 60)}…: ${JSON.stringify(playing)}`);
  await linked.close();
}

// best-normal.replay as the native game made it, opened from a file in the page: it plays to
// its end at four times the speed, reaching the native run's time; then Play reloads the page
// without the replay, and nothing was saved while it played.
async function nativeReplayPlaysInThePage(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
    serviceWorkers: 'block' });
  const problems = [];
  const page = await open(context, `${origin}/`, problems);
  await page.click('#replays-open');
  const none = await page.locator('#replays-none').isVisible();
  await shoot(page, 'desktop-1100x860-replays');
  await page.setInputFiles('#replay-file', path.join(SHOTS, 'native', 'best-normal.replay'));
  await page.waitForFunction(() => Module.UTF8ToString(Module._pokotan_watching()) !== 'null',
    null, { timeout: 3000 }).catch(() => {});
  const started = await watching(page);
  check('a replay opened from a file plays, and the Replays panel closes',
    none && started && started.title === 'NORMAL 1:24.384' &&
    await page.locator('#replays-panel').isHidden() && await page.locator('#replay-bar').isVisible(),
    JSON.stringify(started));
  if (!started) return context.close();
  await page.click('#replay-speed');
  await page.click('#replay-speed');
  await page.waitForTimeout(3000);
  const frameBox = await box(page, '#canvas');
  await offTheFrame(page, 'desktop 1100x860: the replay\'s bar', frameBox, ['#replay-bar']);
  await shoot(page, 'desktop-1100x860-replay-playing');
  const fast = await watching(page);
  const start = Date.now();
  await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._pokotan_watching()))
    .framesLeft === 0, null, { timeout: 120000, polling: 100 }).catch(() => {});
  const seconds = (Date.now() - start) / 1000;
  const end = await state(page);
  const ended = await watching(page);
  await shoot(page, 'desktop-1100x860-replay-ended');
  check(`the native replay plays in the page to the native run's time, ${NATIVE_TIME} ms ` +
    `(${fast.frames} frames, the rest at ${fast.speed}× in ${seconds.toFixed(1)} s)`,
    ended && ended.framesLeft === 0 && fast.speed === 4 && end.gameMode === 1 &&
    end.bestTime[1] === NATIVE_TIME && await page.locator('#replay-play').isVisible(),
    JSON.stringify({ ended, end }));
  await Promise.all([page.waitForNavigation(), page.click('#replay-play')]);
  await page.waitForFunction(running, null, { timeout: 60000 });
  const after = { watching: await watching(page), state: await state(page), url: page.url() };
  check('Play reloads the page to play, and the replay saved nothing',
    after.watching === null && after.state.bestTime[1] !== NATIVE_TIME &&
    after.url === `${origin}/`, JSON.stringify(after));
  check('no console error while a replay plays', problems.length === 0, problems.join(' | '));

  // Files the game refuses: the reason is said, and the game plays on.
  const bytes = nativeReplay();
  const flipped = Buffer.from(bytes);
  flipped[flipped.length >> 1] ^= 0x10;
  const refused = [
    { what: 'a file that is no replay', buffer: Buffer.from('PNG! a picture'), reason: /not a replay of this game/ },
    { what: 'a damaged replay', buffer: flipped, reason: /damaged/ },
    { what: 'an empty file', buffer: Buffer.alloc(0), reason: /too short/ },
  ];
  for (const c of refused) {
    const before = await frame(page);
    await page.setInputFiles('#replay-file', { name: 'run.replay', mimeType: 'application/octet-stream',
      buffer: c.buffer });
    const said = await page.waitForFunction(() => {
      const line = document.querySelector('#notices [data-what="replay"]');
      return line && line.textContent;
    }, null, { timeout: 3000 }).then((h) => h.jsonValue(), () => '');
    await page.waitForTimeout(200);
    check(`${c.what} is refused with the reason, and the game plays on`,
      c.reason.test(said) && /"run\.replay" cannot be played/.test(said) &&
      (await watching(page)) === null && (await frame(page)) > before, said || 'nothing said');
    await page.evaluate(() => document.querySelector('#notices [data-what="replay"]').remove());
  }
  await context.close();
}

// A link that carries a replay plays it; one whose replay cannot be read or is refused says so,
// and the game plays as usual.
async function replayLinks(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
    serviceWorkers: 'block' });
  const bytes = nativeReplay();
  const cases = [
    { what: 'a replay\'s link', url: replayLink(origin, bytes), plays: 'NORMAL 1:24.384' },
    { what: 'a link whose replay is not base64', url: `${origin}/#replay=%%not*base64`,
      said: /link cannot be read/ },
    { what: 'a link cut short', url: replayLink(origin, bytes.subarray(0, bytes.length >> 1)),
      said: /cannot be played: it is damaged/ },
  ];
  for (const c of cases) {
    const page = await open(context, c.url);
    await page.waitForTimeout(300);
    const playing = await watching(page);
    const said = await page.locator('#notices').innerText().catch(() => '');
    const first = await frame(page);
    await page.waitForTimeout(300);
    const runsOn = (await frame(page)) > first;
    if (c.plays) {
      check(`${c.what} plays the replay`, playing && playing.title === c.plays && runsOn,
        JSON.stringify(playing));
    } else {
      check(`${c.what}: said on the page, and the game plays as usual`,
        playing === null && c.said.test(said) && runsOn, said || 'nothing said');
      if (c.said.source.includes('read')) await shoot(page, 'replay-link-refused');
    }
    await page.close();
  }
  await context.close();
}

// ---- the network: bytes, time to the first frame, offline ----

async function slowNetworkThenOffline(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', SLOW_NETWORK);
  const received = new Map();
  const asked = new Map();
  cdp.on('Network.requestWillBeSent', (event) => asked.set(event.requestId, event.request.url));
  cdp.on('Network.loadingFinished', (event) => received.set(event.requestId, event.encodedDataLength));
  await page.goto(`${origin}/`, { timeout: 60000 });
  await page.waitForTimeout(2500);
  await shoot(page, 'loading-slow-network');
  await page.waitForFunction(running, null, { timeout: 60000 });
  const firstFrame = (await timings(page)).firstShownMs;
  // The service worker keeps the files once the game runs; the sounds come after the title.
  await page.evaluate(() => navigator.serviceWorker.ready);
  for (let i = 0; i < 300 && ![...received.keys()].some((id) =>
    (asked.get(id) || '').endsWith('/pokotan-sound.data')); i++) {
    await page.waitForTimeout(100);
  }
  await page.waitForTimeout(500);
  const bytes = [...received.values()].reduce((a, b) => a + b, 0);
  check(`the page comes in ${(bytes / 1e6).toFixed(2)} MB on the wire, under ${BUDGET_BYTES / 1e6} MB`,
    bytes > 0 && bytes < BUDGET_BYTES);
  check(`the first frame comes ${(firstFrame / 1000).toFixed(1)} s after the page was asked for, ` +
    `on 1.6 Mbit/s with 150 ms (budget ${BUDGET_FIRST_FRAME_MS / 1000} s)`, firstFrame < BUDGET_FIRST_FRAME_MS);

  // A record, then a reload with the network gone.
  await page.evaluate(() => {
    const record = new DataView(new ArrayBuffer(20));
    [0, 599999, 83000, 599999, 0].forEach((v, i) => record.setInt32(4 * i, v, true));
    FS.writeFile('/tmp/won.dat', new Uint8Array(record.buffer));
    Module.ccall('pokotan_merge_records', null, ['string'], ['/tmp/won.dat']);
  });
  await page.waitForTimeout(1000);
  await context.setOffline(true);
  await page.reload({ timeout: 30000 });
  let offline = null;
  try {
    await page.waitForFunction(running, null, { timeout: 30000 });
    await page.keyboard.press('z');  // the title goes on to the menu
    offline = await until(page, (s) => s.loopMode === 1 && s.bestTime[1] === 83000, 5000);
  } catch (error) {
    offline = { error: error.message };
  }
  await shoot(page, 'offline-reload');
  check('offline, the page loads again and plays, with its record',
    offline && offline.bestTime && offline.bestTime[1] === 83000, JSON.stringify(offline));
  const kept = await page.evaluate(async () => {
    const names = (await caches.keys()).filter((name) => name.startsWith('pokotan-'));
    const cache = await caches.open(names[0]);
    const paths = (await cache.keys()).map((request) => new URL(request.url).pathname);
    const icons = await Promise.all(['icon.png', 'icon-192.png', 'icon-512.png'].map(
      (icon) => fetch(icon).then((response) => response.ok, () => false)));
    return { caches: names.length, paths, icons };
  }).catch((error) => ({ error: error.message }));
  const once = kept.paths && new Set(kept.paths).size === kept.paths.length;
  check('offline, the icons come from the kept files; each file is kept once, the English ' +
    'pictures and not the Japanese',
    kept.caches === 1 && once && kept.icons.every(Boolean) && !kept.paths.includes('/index.html') &&
    kept.paths.includes('/') && kept.paths.includes('/pokotan-en.data') &&
    !kept.paths.includes('/pokotan-ja.data'), JSON.stringify(kept));
  await context.close();
}

// ---- failures said in words ----

async function problemSaid(browser, origin, what, setUp, expected) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
    serviceWorkers: 'block' });
  await setUp(context);
  const page = await context.newPage();
  await page.goto(what.url || `${origin}/`, { timeout: 60000 });
  const shown = await page.waitForFunction(() => {
    const problem = document.getElementById('problem');
    return problem && !problem.hidden && document.getElementById('problem-text').textContent;
  }, null, { timeout: 30000 }).then((h) => h.jsonValue(), () => '');
  await shoot(page, `problem-${what.shot}`);
  check(`${what.name} is said on the page`, expected.test(shown), shown || 'nothing said');
  await context.close();
}

async function noticeSaid(browser, origin, what, setUp, expected) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
    serviceWorkers: 'block' });
  await setUp(context);
  const page = await context.newPage();
  const logged = [];
  page.on('console', (message) => logged.push(message.text()));
  await page.goto(`${origin}/`, { timeout: 60000 });
  let playing = true;
  await page.waitForFunction(running, null, { timeout: 60000 }).catch(() => { playing = false; });
  await page.waitForTimeout(300);
  const said = await page.locator('#notices').innerText().catch(() => '');
  await shoot(page, `notice-${what.shot}`);
  check(`${what.name}: the game plays and the page says so`, playing && expected.test(said),
    said || 'nothing said');
  return logged;
}

async function failures(browser, origin) {
  for (const file of ['pokotan.js', 'pokotan.wasm', 'pokotan.data', 'page.js']) {
    await problemSaid(browser, origin, { name: `${file} missing on the server`, shot: `404-${file}` },
      (context) => context.route(`**/${file}`, (route) => route.fulfill({ status: 404, body: '' })),
      new RegExp(`${file.replace('.', '\\.')}.*404|${file.replace('.', '\\.')} is missing`));
  }
  await problemSaid(browser, origin, { name: 'a page opened from a file', shot: 'file',
    url: `file://${path.resolve(SITE)}/index.html` }, async () => {}, /web server/);
  await problemSaid(browser, origin, { name: 'a connection that breaks', shot: 'network' },
    (context) => context.route('**/pokotan.data', (route) => route.abort('connectionreset')),
    /connection broke while loading pokotan\.data/);

  await noticeSaid(browser, origin, { name: 'a browser without IndexedDB', shot: 'no-indexeddb' },
    (context) => context.addInitScript(() => {
      Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
    }), /records are not kept/);
  const logged = await noticeSaid(browser, origin, { name: 'a storage that refuses', shot: 'storage-refused' },
    (context) => context.addInitScript(() => {
      indexedDB.open = () => { throw new DOMException('the storage is full', 'QuotaExceededError'); };
    }), /records are not kept/);
  check('a storage that refuses is said on the page\'s console too',
    logged.some((text) => text.includes('is not kept in the browser\'s storage')));
  await noticeSaid(browser, origin, { name: 'a sound that cannot start', shot: 'no-sound' },
    (context) => context.addInitScript(() => {
      window.AudioContext = function () { throw new Error('no audio device'); };
    }), /plays silently/);
}

async function main() {
  const require = createRequire(path.join(path.resolve(NODE_MODULES), 'noop.js'));
  const { chromium } = require('playwright-core');
  fs.mkdirSync(OUT, { recursive: true });
  const { server, origin } = await serve(SITE);
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS,
    ignoreDefaultArgs: CHROMIUM_DEFAULTS_DROPPED });
  const problems = [];
  try {
    await soundWaitsForAKey(browser, origin);

    // Routed, so that no request may leave the page's folder (the service worker would take
    // requests past the route, and is kept out here).
    const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
      serviceWorkers: 'block' });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
    const outside = [];
    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith(origin + '/')) return route.continue();
      outside.push(url);
      return route.abort();
    });
    let page = await picturesKeysAndFocus(context, origin, problems);
    await stepsFollowTheRefresh(page);

    // An endless run to its end saves the distance; the page opened again reads it back.
    await page.reload();
    await page.waitForFunction(running, null, { timeout: 60000 });
    const saved = await playEndlessToItsEnd(page);
    check('an endless run ends and saves its distance', saved.bestDistance > 0, JSON.stringify(saved));
    await page.waitForTimeout(1000);  // the storage's write is asynchronous
    await page.close();
    page = await open(context, `${origin}/`, problems);
    const reloaded = await until(page, (s) => s.bestDistance > 0, 5000);
    check('the distance is read back after the page is opened again',
      reloaded.bestDistance === saved.bestDistance,
      `saved ${saved.bestDistance}, read back ${reloaded.bestDistance}`);
    await pageReplayPlaysNatively(context, page, origin, saved.bestDistance);
    check('no console error', problems.length === 0, problems.join(' | '));
    check('no request leaves the page\'s folder', outside.length === 0, outside.join(' '));
    await context.close();

    await nativeReplayPlaysInThePage(browser, origin);
    await replayLinks(browser, origin);
    await twoTabs(browser, origin);
    await soundByMouse(browser, origin);
    await phone(browser, origin, { width: 390, height: 844 }, 'phone-390x844');
    await phone(browser, origin, { width: 844, height: 390 }, 'phone-844x390');
    await crispOnAPhone(browser, origin, { width: 390, height: 844 }, 'phone-390x844-crisp');
    await crispOnAPhone(browser, origin, { width: 360, height: 780 }, 'phone-360x780-crisp');
    await startByEnterSpaceOrClick(browser, origin);
    await picturesInTheGamesLanguage(browser, origin);
    await desktop(browser, origin);
    await slowNetworkThenOffline(browser, origin);
    await failures(browser, origin);
  } finally {
    await browser.close();
    server.kill();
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
