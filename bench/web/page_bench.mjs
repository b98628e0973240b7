// The browser build as a phone gets it, in Debian's Chromium through its DevTools protocol: the
// site served by tools/web/serve.py, an empty cache, the CPU slowed 4 times, a 19.5:9 phone at
// dpr 2.625.
//
//   node bench/web/page_bench.mjs [SITE]      (playwright-core from tests/web: npm ci there first)
//
// first frame: page open to the first game frame, and the bytes on the wire before it, on slow 4G
//   (150 ms, 1.6 Mbit/s down), 4G (40 ms, 9 Mbit/s) and loopback;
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
  const figures = await page.evaluate(() => {
    const at = window.tidyhomeFirstFrameMs;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const bytes = entries.filter((e) => e.responseEnd <= at).reduce((sum, e) => sum + e.transferSize, 0);
    return { ms: at, bytes };
  });
  await context.close();
  return figures;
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
  const v = (() => {
    const { width, height } = phone.viewport;
    const scale = Math.min(width / 1096, height / 640);
    return { scale, x: (width - 1096 * scale) / 2, y: (height + 640 * scale) / 2 };
  })();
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
    console.log(`first frame, ${name}, CPU x4: ${(median.ms / 1000).toFixed(2)} s (median of 3), ${(median.bytes / 1e6).toFixed(2)} MB before it`);
  }
  const f = await roomFrames(browser, origin);
  console.log(`room frames, TV lounge, CPU x4: ${f.count} frames, main thread p50 ${f.p50.toFixed(2)} ms, p90 ${f.p90.toFixed(2)} ms, longest ${f.max.toFixed(2)} ms`);
} finally {
  await browser.close();
  server.kill();
}
