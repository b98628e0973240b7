// What the browser tests share: the site served by tools/web/serve.py, Debian's Chromium, a game
// page driven through real touch events and judged on the trace it writes to the console, and the
// expect files' rules. Every wait has a deadline.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.TIDYHOME_SITE || path.join(repo, 'build/web/site');
export const phone = { width: 844, height: 390 };  // a phone's landscape viewport, in CSS pixels
export const design = { width: 1096, height: 640 };
export const kFrame = 1 / 60;
export const kWaitMs = 20000;      // the longest any one wait may take
export const kTestMs = 120000;     // the longest any one test may take
// The browser: CHROMIUM when set, else the chromium found on PATH.
const chromiumPath = process.env.CHROMIUM ||
  execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

// Serves the site and starts Chromium (with `args` beside the ones every test needs, and without
// `ignoreDefaultArgs`); `stop()` ends both.
export async function startSite({ args = [], ignoreDefaultArgs = [] } = {}) {
  const server = spawn('python3', [path.join(repo, 'tools/web/serve.py'), site, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const origin = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not start in 10 s')), 10000);
    server.stdout.on('data', (d) => {
      const m = /http:\/\/localhost:(\d+)\//.exec(String(d));
      if (m) { clearTimeout(timer); resolve(`http://localhost:${m[1]}`); }
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    ignoreDefaultArgs,
    args: [
      // Chromium refuses to start as root with its sandbox on; only then is it switched off.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      // WebGL on the software rasteriser.
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader', ...args,
    ],
  });
  return { origin, browser, stop: async () => { await browser.close(); server.kill(); } };
}

export class Game {
  constructor(page, context) {
    this.page = page;
    this.context = context;
    this.trace = [];
    this.errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') this.errors.push(m.text());
      else if (/^\d+\.\d{3} /.test(m.text())) this.trace.push(m.text());
    });
    page.on('pageerror', (e) => this.errors.push(String(e)));
  }

  async cdp() {
    this.session ??= await this.context.newCDPSession(this.page);
    return this.session;
  }

  // Waits until a trace line's event matches `pattern`, after the first `from` lines.
  async waitFor(pattern, { from = 0, timeout = kWaitMs } = {}) {
    const re = typeof pattern === 'string' ? new RegExp(`^\\d+\\.\\d{3} ${escape(pattern)}$`) : pattern;
    const found = () => this.trace.findIndex((l, k) => k >= from && re.test(l));
    if (found() >= 0) return found();
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.page.off('console', check);
        reject(new Error(`no trace line ${re} in ${timeout} ms in:\n${this.trace.slice(from).join('\n')}`));
      }, timeout);
      const check = () => {
        if (found() < 0) return;
        clearTimeout(timer);
        this.page.off('console', check);
        resolve();
      };
      this.page.on('console', check);
    });
    return found();
  }

  // Waits until the home screen is up (its scene begun and its first frame on screen: until then
  // the loading picture covers the canvas and takes the touches), after the first `from` lines.
  async home({ from = 0 } = {}) {
    await this.waitFor('scene Scene_Home', { from });
    await this.page.waitForFunction(() => window.tidyhomeFirstFrameMs, null, { polling: 'raf', timeout: kWaitMs });
  }

  time() { return this.page.evaluate(() => Module._tidyhome_time()); }

  // Lets `seconds` of game time pass (at least).
  async wait(seconds) {
    const until = (await this.time()) + seconds - 1e-6;
    await this.page.waitForFunction((t) => Module._tidyhome_time() >= t, until, { polling: 'raf', timeout: kWaitMs });
  }

  // Lets `count` display frames pass.
  displayFrames(count) {
    return this.page.evaluate((n) => new Promise((resolve) => {
      const next = () => (--n <= 0 ? resolve() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }), count);
  }

  // A design-space point (origin lower left) as page pixels: the safe area scaled uniformly to
  // fit the page and centred, as the game is drawn.
  pixel(x, y) {
    const v = viewport(this.page.viewportSize());
    return { x: v.x + x * v.scale, y: v.y - y * v.scale };
  }

  async touch(type, x, y) {
    const points = type === 'touchEnd' ? [] : [{ ...this.pixel(x, y), id: 1 }];
    await (await this.cdp()).send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  async tap(x, y) {
    await this.touch('touchStart', x, y);
    await this.wait(kFrame);
    await this.touch('touchEnd', x, y);
    await this.wait(kFrame);
  }

  // Plays a headless script (tests/scripts/*.script) with touches in place of the runner's.
  async play(script) {
    let last = [0, 0];
    for (const raw of readFileSync(script, 'utf8').split('\n')) {
      const line = raw.replace(/#.*/, '').trim();
      if (!line) continue;
      const [cmd, ...a] = line.split(/\s+/);
      const n = a.map(Number);
      switch (cmd) {
        case 'wait': await this.wait(Math.round(n[0] * 60) * kFrame); break;
        case 'tap': await this.tap(n[0], n[1]); last = [n[0], n[1]]; break;
        case 'down': await this.touch('touchStart', n[0], n[1]); last = [n[0], n[1]]; break;
        case 'move': await this.touch('touchMove', n[0], n[1]); last = [n[0], n[1]]; break;
        case 'up': await this.touch('touchEnd', n[0], n[1]); break;
        case 'moveto': {
          const [x0, y0] = last;
          for (let i = 1; i <= n[2]; ++i) {
            const f = i / n[2];
            await this.touch('touchMove', i === n[2] ? n[0] : x0 + (n[0] - x0) * f, i === n[2] ? n[1] : y0 + (n[1] - y0) * f);
            await this.wait(kFrame);
          }
          last = [n[0], n[1]];
          break;
        }
        case 'rub':
          for (let i = 0; i < n[2]; ++i) {
            const s = i % 2 === 0 ? 1 : -1;
            await this.touch('touchMove', last[0] + s * n[0], last[1] + s * n[1]);
            await this.wait(kFrame);
          }
          break;
        case 'back': await this.page.keyboard.press('Escape'); break;
        default: throw new Error(`${script}: the browser test cannot play '${line}'`);
      }
    }
  }

  stored() { return this.page.evaluate(() => localStorage.getItem('tidyhome.prefs')); }
}

// Where the design space lands on a page of `width` x `height` CSS pixels: the scale in pixels per
// point and the page pixel of design point (0, 0).
export function viewport({ width, height }) {
  const scale = Math.min(width / design.width, height / design.height);
  return { scale, x: (width - design.width * scale) / 2, y: (height + design.height * scale) / 2 };
}

function escape(s) { return s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'); }

// Whether a trace event is the expected one. A touch lands on the page's whole CSS pixel, so
// its design point may be off by up to one pixel's worth (1.3 x 1.6 points on this phone).
function sameEvent(event, expected) {
  const t = /^touch (\S+) (\S+) (\w+)$/;
  const [a, b] = [t.exec(event), t.exec(expected)];
  if (!a || !b) return event === expected;
  return a[3] === b[3] && Math.abs(a[1] - b[1]) <= 2 && Math.abs(a[2] - b[2]) <= 2;
}

// The expect file's rules (as the headless check applies them), on the events only: `~ E` and
// `T E` must come in order, `! E` must not come between the expected lines around it.
export function checkExpect(trace, expectFile) {
  const events = trace.map((l) => l.slice(l.indexOf(' ') + 1));
  let at = 0;
  let never = [];
  for (const raw of readFileSync(expectFile, 'utf8').split('\n')) {
    if (!raw.trim() || raw.startsWith('#')) continue;
    const text = raw.slice(raw.indexOf(' ') + 1);
    if (raw.startsWith('! ')) { never.push(text); continue; }
    let found = at;
    while (found < events.length && !sameEvent(events[found], text)) ++found;
    assert.ok(found < events.length, `the trace lacks '${text}' after line ${at}:\n${trace.slice(at).join('\n')}`);
    for (const n of never) {
      const bad = events.slice(at, found).findIndex((e) => sameEvent(e, n));
      assert.ok(bad < 0, `'${n}' came before '${text}': ${trace[at + bad]}`);
    }
    never = [];
    at = found + 1;
  }
}
