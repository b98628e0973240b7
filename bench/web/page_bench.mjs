// The browser build as a phone gets it, in Debian's Chromium through its DevTools protocol: the
// site served by tools/web/serve.py, an empty cache, the CPU slowed 4 times, a 19.5:9 phone at
// dpr 2.625.
//
//   node bench/web/page_bench.mjs [SITE]      (playwright-core from tests/web: npm ci there first)
//
// first frame: page open to the first game frame, and the bytes on the wire before it, on slow 4G
//   (150 ms, 1.6 Mbit/s down), 4G (40 ms, 9 Mbit/s) and loopback;
// the kitchen on 4G: from an empty cache, Play and the kitchen tapped as soon as the screens
//   allow; the wall time from the loading screen's trace line to the kitchen's and to the first
//   frame drawn after it (the loading screen lasts 6.5 s of game time);
// start-up blocking: on loopback at 4x CPU, the main thread's tasks over 50 ms from the page's
//   start to 3 s past the first frame, each counted past its first 50 ms (as total blocking time);
// room frames: main-thread time of each display frame (animation-frame callbacks) in the TV
//   lounge, the hint hand bobbing and a toy dragged, at 4x CPU; p50, p90 and the longest.
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { chromium } = createRequire(path.join(repo, 'tests/web/package.json'))('playwright-core');
const site = process.argv[2] || path.join(repo, 'build/web/site');
const phone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };
const profiles = {
  'slow 4G': { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 },
  '4G': { latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 },
  loopback: null,
};
const kDeadline = 120000;

function serve() {
  const server = spawn('python3', [path.join(repo, 'tools/web/serve.py'), site, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error('the server did not start')), 10000);
    server.stdout.on('data', (d) => {
      const m = /http:\/\/localhost:(\d+)\//.exec(String(d));
      if (m) resolve({ server, origin: `http://localhost:${m[1]}` });
    });
  });
}

// Where the design space lands on a viewport: its scale and the page point of its lower left.
function design({ width, height }) {
  const scale = Math.min(width / 1096, height / 640);
  return { scale, x: (width - 1096 * scale) / 2, y: (height + 640 * scale) / 2 };
}

async function phonePage(browser, network) {
  const context = await browser.newContext(phone);
  context.setDefaultTimeout(kDeadline);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  if (network) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, ...network });
  }
  return { context, page, cdp };
}

async function firstFrame(browser, origin, network) {
  const { context, page } = await phonePage(browser, network);
  await page.goto(origin + '/');
  await page.waitForFunction(() => window.tidyhomeFirstFrameMs, null, { polling: 50 });
  // The bytes the first frame needs: everything that arrived before the code and the first
  // bundle were both here (what follows them waits for them, and shares no bandwidth with them).
  const figures = await page.evaluate(() => {
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const needed = entries.filter((e) => /tidyhome\.wasm$|\/start\.\dx\.pack$/.test(e.name));
    const here = Math.max(...needed.map((e) => e.responseEnd));
    const bytes = entries.filter((e) => e.responseEnd <= here).reduce((sum, e) => sum + e.transferSize, 0);
    return { ms: window.tidyhomeFirstFrameMs, here, bytes };
  });
  await context.close();
  return figures;
}

// The trace lines the page writes, each with its page time, into window.tidyhomeLines.
const keepLines = (context) => context.addInitScript(() => {
  const log = console.log.bind(console);
  window.tidyhomeLines = [];
  console.log = (...a) => { window.tidyhomeLines.push([performance.now(), String(a[0])]); log(...a); };
});
// The page time of the first trace line matching `re`, waiting for it.
async function lineTime(page, re) {
  const handle = await page.waitForFunction((src) => {
    const r = new RegExp(src);
    const hit = window.tidyhomeLines.find(([, l]) => r.test(l));
    return hit && hit[0];
  }, re.source, { polling: 50 });
  return handle.jsonValue();
}

async function kitchen(browser, origin, network) {
  const { context, page, cdp } = await phonePage(browser, network);
  await keepLines(context);
  const v = design(phone.viewport);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: v.x + x * v.scale, y: v.y - y * v.scale, id: 1 }],
  });
  const tap = async (x, y) => { await touch('touchStart', x, y); await page.waitForTimeout(50); await touch('touchEnd', x, y); };
  await page.goto(origin + '/?trace');
  await page.waitForFunction(() => window.tidyhomeFirstFrameMs, null, { polling: 50 });
  await page.waitForTimeout(1000);
  await tap(720, 235);  // Play, taken once the room list has arrived
  await lineTime(page, / scene Scene_Selection$/);
  await page.waitForTimeout(4000);  // the rooms have popped in
  await tap(208, 52);  // the kitchen
  const loading = await lineTime(page, / scene Scene_Loading$/);
  const room = await lineTime(page, / scene Scene_Kitchen$/);
  const drawn = (await page.waitForFunction((t) => window.tidyhomeLastFrameMs > t && window.tidyhomeLastFrameMs, room, { polling: 'raf' })).jsonValue();
  const figures = { scene: (room - loading) / 1000, drawn: ((await drawn) - loading) / 1000 };
  await context.close();
  return figures;
}

async function startBlocking(browser, origin) {
  const { context, page, cdp } = await phonePage(browser, null);
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { categories: 'disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
  await page.goto(origin + '/');
  await page.waitForFunction(() => window.tidyhomeFirstFrameMs, null, { polling: 50 });
  await page.waitForTimeout(3000);
  await cdp.send('Tracing.end');
  await done;
  await context.close();
  const main = new Set(events.filter((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`));
  const long = events.filter((e) => e.name === 'RunTask' && e.ph === 'X' && main.has(`${e.pid}:${e.tid}`) && e.dur > 50000)
    .map((e) => e.dur / 1000);
  return { count: long.length, blocking: long.reduce((sum, d) => sum + d - 50, 0), longest: Math.max(0, ...long) };
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

async function roomFrames(browser, origin) {
  const { context, page, cdp } = await phonePage(browser, null);
  const trace = [];
  page.on('console', (m) => trace.push(m.text()));
  const waitFor = (re) => page.waitForFunction(() => true).then(async () => {
    while (!trace.some((l) => re.test(l))) await new Promise((r) => setTimeout(r, 50));
  });
  const gameTime = () => page.evaluate(() => Module._tidyhome_time());
  const wait = async (s) => { const t = (await gameTime()) + s; await page.waitForFunction((u) => Module._tidyhome_time() >= u, t, { polling: 'raf' }); };
  const v = design(phone.viewport);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: v.x + x * v.scale, y: v.y - y * v.scale, id: 1 }],
  });
  const tap = async (x, y) => { await touch('touchStart', x, y); await wait(1 / 30); await touch('touchEnd', x, y); await wait(1 / 30); };

  await page.goto(origin + '/?trace');
  await waitFor(/ scene Scene_Home$/);
  await wait(1);
  await tap(720, 235);
  await wait(3);
  await tap(550, 211);
  await waitFor(/ scene Scene_TV_Lounch$/);
  await wait(1.5);

  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline', transferMode: 'ReportEvents' });
  await wait(2);  // the hint hand bobs
  await touch('touchStart', 193, 238);  // a toy carried to the box
  for (let i = 1; i <= 30; ++i) { await touch('touchMove', 193 + (590 - 193) * i / 30, 238 + (340 - 238) * i / 30); await wait(1 / 60); }
  await touch('touchEnd', 590, 340);
  await wait(2);
  await cdp.send('Tracing.end');
  await done;
  await context.close();
  const frames = events.filter((e) => e.name === 'FireAnimationFrame' && e.ph === 'X').map((e) => e.dur / 1000).sort((a, b) => a - b);
  return { count: frames.length, p50: percentile(frames, 0.5), p90: percentile(frames, 0.9), max: frames[frames.length - 1] };
}

const chromiumPath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const { server, origin } = await serve();
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
  for (const [name, network] of Object.entries(profiles)) {
    const runs = [];
    for (let i = 0; i < 3; ++i) runs.push(await firstFrame(browser, origin, network));
    runs.sort((a, b) => a.ms - b.ms);
    const median = runs[1];
    console.log(`first frame, ${name}, CPU x4: ${(median.ms / 1000).toFixed(2)} s (median of 3; the code and the first bundle here at ${(median.here / 1000).toFixed(2)} s), ${(median.bytes / 1e6).toFixed(3)} MB needed for it`);
  }
  const k = [];
  for (let i = 0; i < 3; ++i) k.push(await kitchen(browser, origin, profiles['4G']));
  k.sort((a, b) => a.drawn - b.drawn);
  console.log(`the kitchen, 4G, CPU x4: its loading screen to its scene ${k[1].scene.toFixed(2)} s, to its first frame ${k[1].drawn.toFixed(2)} s (median of 3; ${k.map((r) => r.drawn.toFixed(2)).join(', ')})`);
  const b = [];
  for (let i = 0; i < 3; ++i) b.push(await startBlocking(browser, origin));
  b.sort((x, y) => x.blocking - y.blocking);
  console.log(`start-up, loopback, CPU x4: ${b[1].count} tasks over 50 ms, ${b[1].blocking.toFixed(0)} ms past 50 ms, the longest ${b[1].longest.toFixed(0)} ms (median of 3; ${b.map((r) => r.blocking.toFixed(0)).join(', ')} ms)`);
  const f = await roomFrames(browser, origin);
  console.log(`room frames, TV lounge, CPU x4: ${f.count} frames, main thread p50 ${f.p50.toFixed(2)} ms, p90 ${f.p90.toFixed(2)} ms, longest ${f.max.toFixed(2)} ms`);
} finally {
  await browser.close();
  server.kill();
}
