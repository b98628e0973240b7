// The voice's language in Debian's Chromium: the page's locale chooses the praise lines' language
// (anything the pack does not speak is English), and where the device has a local voice for it
// the line is spoken by that voice, while the trace names the line as always. Every wait has a
// deadline and every test a time limit.
//
//   TIDYHOME_SITE=build/web/site CHROMIUM=/usr/bin/chromium node --test tests/web/languages.test.mjs
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { Game, checkExpect, kTestMs, kWaitMs, phone, repo, startSite } from './support.mjs';

let site;

before(async () => {
  site = await startSite();
});

after(async () => {
  await site?.stop();
});

// A game page in a browser context of its own whose device speaks `locale`; `initScript` runs
// in the page before any of the page's own scripts.
async function openGame({ locale, query = '?trace&speed=12', initScript }) {
  const context = await site.browser.newContext({ viewport: phone, hasTouch: true, isMobile: true, deviceScaleFactor: 2, locale });
  context.setDefaultTimeout(kWaitMs);
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const game = new Game(page, context);
  await page.goto(site.origin + '/' + query);
  await game.home();
  return game;
}

// The language the praise lines are heard in, as the page says it ("en", "de", ...).
function language(game) { return game.page.evaluate(() => Module.ccall('tidyhome_language', 'string', [], [])); }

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
      assert.equal(await language(game), code, locale);
      assert.deepEqual(game.errors, [], locale);
      await game.context.close();
    }
  });

  test('in German the TV lounge\'s praise lines are spoken by the device\'s German voice, the trace unchanged', { timeout: kTestMs }, async () => {
    const game = await openGame({ locale: 'de-DE', initScript: deviceWithAGermanVoice });
    assert.equal(await language(game), 'de');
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
