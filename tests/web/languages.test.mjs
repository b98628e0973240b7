// The voice's language in Debian's Chromium: the page's locale chooses the praise lines' language
// (anything the pack does not speak is English), and where the device has a local voice for it
// the line is spoken by that voice, while the trace names the line as always. Every wait has a
// deadline and every test a time limit.
//
//   TIDYHOME_SITE=build/web/site CHROMIUM=/usr/bin/chromium node --test tests/web/languages.test.mjs
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const site = process.env.TIDYHOME_SITE || path.join(repo, 'build/web/site');
const phone = { width: 844, height: 390 };  // a phone's landscape viewport, in CSS pixels
const design = { width: 1096, height: 640 };
const kFrame = 1 / 60;
const kWaitMs = 20000;      // the longest any one wait may take
const kTestMs = 120000;     // the longest any one test may take
const chromiumPath = process.env.CHROMIUM ||
  execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

let server, origin, browser;

before(async () => {
  server = spawn('python3', [path.join(repo, 'tools/web/serve.py'), site, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  origin = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not start in 10 s')), 10000);
    server.stdout.on('data', (d) => {
      const m = /http:\/\/localhost:(\d+)\//.exec(String(d));
      if (m) { clearTimeout(timer); resolve(`http://localhost:${m[1]}`); }
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// A game page in a browser context of its own whose device speaks `locale`; `initScript` runs
// in the page before any of the page's own scripts.
async function openGame({ locale, query = '?trace&speed=12', initScript }) {
  const context = await browser.newContext({ viewport: phone, hasTouch: true, isMobile: true, deviceScaleFactor: 2, locale });
  context.setDefaultTimeout(kWaitMs);
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const game = new Game(page, context);
  await page.goto(origin + '/' + query);
  await game.waitFor('scene Scene_Home');
  return game;
}

class Game {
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

  // Waits until a trace line's event is `event`.
  async waitFor(event) {
    const re = new RegExp(`^\\d+\\.\\d{3} ${event.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
    const deadline = Date.now() + kWaitMs;
    while (!this.trace.some((l) => re.test(l))) {
      if (Date.now() > deadline) throw new Error(`no trace line '${event}' in ${kWaitMs} ms in:\n${this.trace.join('\n')}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  language() { return this.page.evaluate(() => Module.ccall('tidyhome_language', 'string', [], [])); }

  // Lets `seconds` of game time pass (at least).
  async wait(seconds) {
    const until = (await this.page.evaluate(() => Module._tidyhome_time())) + seconds - 1e-6;
    await this.page.waitForFunction((t) => Module._tidyhome_time() >= t, until, { polling: 'raf', timeout: kWaitMs });
  }

  // A design-space point (origin lower left) as page pixels: the safe area scaled uniformly to
  // fit the page and centred.
  pixel(x, y) {
    const { width, height } = this.page.viewportSize();
    const scale = Math.min(width / design.width, height / design.height);
    return { x: (width - design.width * scale) / 2 + x * scale, y: (height + design.height * scale) / 2 - y * scale };
  }

  async touch(type, x, y) {
    this.session ??= await this.context.newCDPSession(this.page);
    const points = type === 'touchEnd' ? [] : [{ ...this.pixel(x, y), id: 1 }];
    await this.session.send('Input.dispatchTouchEvent', { type, touchPoints: points });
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
        case 'tap':
          await this.touch('touchStart', n[0], n[1]);
          await this.wait(kFrame);
          await this.touch('touchEnd', n[0], n[1]);
          await this.wait(kFrame);
          last = [n[0], n[1]];
          break;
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
        default: throw new Error(`${script}: the browser test cannot play '${line}'`);
      }
    }
  }
}

// Whether a trace event is the expected one; a touch may land up to a page pixel off its point.
function sameEvent(event, expected) {
  const t = /^touch (\S+) (\S+) (\w+)$/;
  const [a, b] = [t.exec(event), t.exec(expected)];
  if (!a || !b) return event === expected;
  return a[3] === b[3] && Math.abs(a[1] - b[1]) <= 2 && Math.abs(a[2] - b[2]) <= 2;
}

// The expect file's rules, on the events only: `~ E` and `T E` in order, `! E` never between the
// expected lines around it.
function checkExpect(trace, expectFile) {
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

// The words of each praise line in `code`, by the English name the game asks for, from the pack's
// manifest: "m_random_3.mp3" -> "Gut gemacht!".
function praiseLines(code) {
  const lines = new Map();
  const entry = /^sound\s+"?([^"]+)\.[a-z]{2}\.mp3"?\s+speak\s+"(.*?)\s*\[[^\]]*\]"/;
  for (const raw of readFileSync(path.join(repo, `assets/manifest/voice-${code}.txt`), 'utf8').split('\n')) {
    const m = entry.exec(raw);
    if (m) lines.set(`${m[1]}.mp3`, m[2]);
  }
  return lines;
}

// The device's voices are one local German voice and a remote English one; every line the page
// gives the speech synthesis is recorded in `window.spoken`, none is said aloud.
function deviceWithAGermanVoice() {
  const voices = [
    { name: 'Anna', lang: 'de-DE', localService: true, default: false, voiceURI: 'Anna' },
    { name: 'Cloud', lang: 'en-US', localService: false, default: true, voiceURI: 'Cloud' },
  ];
  window.spoken = [];
  const synthesis = {
    getVoices: () => voices,
    speak: (u) => window.spoken.push({ text: u.text, lang: u.lang, voice: u.voice?.name }),
    cancel: () => {},
    pause: () => {},
    resume: () => {},
    addEventListener: () => {},
    removeEventListener: () => {},
    speaking: false,
    pending: false,
    paused: false,
  };
  Object.defineProperty(window, 'speechSynthesis', { value: synthesis, configurable: true });
  // A real utterance may refuse a voice that is not the browser's own.
  window.SpeechSynthesisUtterance = class {
    constructor(text) { this.text = text; }
  };
}

describe('the voice\'s language in a phone browser', () => {
  test('the page\'s locale chooses the language; one the pack does not speak falls back to English', { timeout: kTestMs }, async () => {
    const cases = [['de-DE', 'de'], ['es-MX', 'es'], ['fr-FR', 'fr'], ['it-IT', 'it'], ['pt-BR', 'pt'], ['en-GB', 'en'], ['ja-JP', 'en']];
    for (const [locale, code] of cases) {
      const game = await openGame({ locale, query: '?trace' });
      assert.equal(await game.language(), code, locale);
      assert.deepEqual(game.errors, [], locale);
      await game.context.close();
    }
  });

  test('in German the TV lounge\'s praise lines are spoken by the device\'s German voice, the trace unchanged', { timeout: kTestMs }, async () => {
    const game = await openGame({ locale: 'de-DE', initScript: deviceWithAGermanVoice });
    assert.equal(await game.language(), 'de');
    // The other languages' lines come last; until they are here the packed English plays.
    await game.page.waitForFunction(() => tidyhomePage.arrived('voices') === 1, null, { timeout: kWaitMs });
    await game.play(path.join(repo, 'tests/scripts/tv_lounge.script'));
    checkExpect(game.trace, path.join(repo, 'tests/scripts/tv_lounge.expect'));

    const german = praiseLines('de');
    const praised = game.trace.map((l) => l.slice(l.indexOf(' ') + 1))
      .filter((e) => e.startsWith('sfx ') && german.has(e.slice(4)));
    assert.ok(praised.length >= 3 && praised.at(-1) === 'sfx all done.mp3', praised.join('\n'));
    const spoken = await game.page.evaluate(() => window.spoken);
    assert.deepEqual(spoken.map((s) => s.text), praised.map((e) => german.get(e.slice(4))));
    for (const s of spoken) {
      assert.match(s.lang, /^de-/, s.text);
      assert.equal(s.voice, 'Anna', s.text);
    }
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });
});
