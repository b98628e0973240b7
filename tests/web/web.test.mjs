// The browser build in Debian's Chromium: a phone held sideways, played through real touch events
// (CDP touch input, as a finger would), judged on the trace the page writes to the console. The
// game runs `speed` frames a display frame (?speed=N), every wait has a deadline and every test a
// time limit, so a stalled page fails in seconds instead of hanging.
//
//   TIDYHOME_SITE=build/web/site CHROMIUM=/usr/bin/chromium node --test tests/web/
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { Game, checkExpect, design, kFrame, kTestMs, kWaitMs, phone, repo, startSite, viewport } from './support.mjs';

const speed = 4;            // game frames a display frame

let site, origin, browser;

before(async () => {
  // Sound waits for a gesture as on a phone.
  site = await startSite({ ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
                           args: ['--autoplay-policy=user-gesture-required'] });
  ({ origin, browser } = site);
});

after(async () => {
  await site?.stop();
});

// A game page in its own browser context (its own storage and service worker) unless given one.
async function openGame({ context, query = `?trace&speed=${speed}`, viewport = phone, dpr = 2, route } = {}) {
  context ??= await browser.newContext({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: dpr });
  context.setDefaultTimeout(kWaitMs);
  if (route) await route(context);
  // The store's pages are answered here: the tests reach no one outside.
  await context.route(/^https:\/\/play\.google\.com\//, (route) => route.fulfill({ contentType: 'text/html', body: 'store' }));
  const page = await context.newPage();
  const game = new Game(page, context);
  await page.goto(origin + '/' + query);
  return game;
}

describe('the game in a phone browser', () => {
  test('home: no console error, a picture that is not blank, one touch per tap', { timeout: kTestMs }, async () => {
    const game = await openGame();
    await game.home();
    await game.wait(2);
    const shot = await game.page.screenshot();
    // A one-colour page packs into a few kilobytes; the home screen is pictures all over.
    assert.ok(shot.length > 50000, `the home screenshot is ${shot.length} bytes`);
    const from = game.trace.length;
    await game.tap(720, 235);  // Play
    await game.waitFor('scene Scene_Selection', { from });
    assert.equal(game.trace.slice(from).filter((l) => / touch /.test(l)).length, 1, game.trace.slice(from).join('\n'));
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('sound held back by the browser runs after the first touch', { timeout: kTestMs }, async () => {
    const game = await openGame();
    await game.home();
    // Sound opens after the first frame. Headless Chromium lets every page play; a phone's
    // browser holds sound back until a gesture.
    await game.page.waitForFunction(() => window.Module.SDL2 && Module.SDL2.audioContext);
    await game.page.evaluate(() => Module.SDL2.audioContext.suspend());
    const state = () => game.page.evaluate(() => Module.SDL2.audioContext.state);
    assert.equal(await state(), 'suspended');
    await game.tap(548, 600);  // anywhere
    await game.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 });
    await game.context.close();
  });

  test('room list, loading, room, then back (history and Escape) leads home', { timeout: kTestMs }, async () => {
    const game = await openGame();
    await game.home();
    await game.wait(1);
    await game.tap(720, 235);
    await game.waitFor('scene Scene_Selection');
    await game.wait(3);  // the rooms have popped in
    await game.tap(550, 211);  // the TV lounge
    const loading = await game.waitFor('scene Scene_Loading');
    await game.waitFor('scene Scene_TV_Lounch', { from: loading });
    await game.wait(1);  // the fade into the room is over
    let from = game.trace.length;
    await game.page.goBack();
    await game.waitFor('key back', { from });
    await game.home({ from });
    assert.equal(game.page.url(), origin + `/?trace&speed=${speed}`, 'back stays in the game');
    await game.wait(1.5);
    from = game.trace.length;
    await game.page.keyboard.press('Escape');
    await game.waitFor('key back', { from });
    await game.wait(1);
    assert.ok(!game.trace.slice(from).some((l) => / scene /.test(l)), 'back on the home screen does nothing');
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('the TV lounge played by touch to its level-complete popup', { timeout: kTestMs }, async () => {
    const game = await openGame({ query: '?trace&speed=12' });
    await game.home();
    await game.play(path.join(repo, 'tests/scripts/tv_lounge.script'));
    checkExpect(game.trace, path.join(repo, 'tests/scripts/tv_lounge.expect'));
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  // Home, Play, then the TV lounge on the room list: the game stores level 2.
  async function pickTvLounge(game) {
    await game.home();
    await game.wait(1);
    await game.tap(720, 235);
    await game.wait(3);
    const from = game.trace.length;
    await game.tap(550, 211);
    await game.waitFor('store-set level 2', { from });
  }
  const storage = (game) => game.page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));

  test('the stored level survives a reload; corrupt or overlong values start from defaults, each copy kept apart', { timeout: kTestMs }, async () => {
    const game = await openGame();
    await pickTvLounge(game);
    const reload = async () => {
      const from = game.trace.length;
      await game.page.reload();
      await game.home({ from });
    };
    await reload();
    assert.match(await game.stored(), /^level 2$/m);

    // Each bad value goes to the next free copy; none is written over.
    const long = 'level 2\n'.repeat(20000);  // far too long for the store: set aside unread
    for (const bad of ['level two\n', long, 'level\n'])
      await game.page.evaluate((v) => localStorage.setItem('tidyhome.prefs', v), bad).then(reload);
    assert.deepEqual(await storage(game), {
      'tidyhome.prefs.corrupt': 'level two\n', 'tidyhome.prefs.corrupt.2': long, 'tidyhome.prefs.corrupt.3': 'level\n',
    });
    await game.context.close();
  });

  test('with storage full nothing stored is lost: the corrupt value stays, the level waits in memory', { timeout: kTestMs }, async () => {
    const context = await browser.newContext({ viewport: phone, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    // The browser refuses every write to localStorage while the page's flag is up.
    await context.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        if (this === localStorage && window.storageFull) throw new DOMException('full', 'QuotaExceededError');
        return setItem.call(this, k, v);
      };
      window.storageFull = true;
      if (!localStorage.getItem('tidyhome.prefs')) setItem.call(localStorage, 'tidyhome.prefs', 'level two\n');
    });
    const game = await openGame({ context });
    await pickTvLounge(game);
    assert.deepEqual(await storage(game), { 'tidyhome.prefs': 'level two\n' }, 'nothing written over the corrupt value');

    // Room again: the page hides (the next save does the same) and the writes go through.
    await game.page.evaluate(() => {
      window.storageFull = false;
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await game.waitFor('background');
    assert.deepEqual(await storage(game), { 'tidyhome.prefs': 'level 2\n', 'tidyhome.prefs.corrupt': 'level two\n' });
    await context.close();
  });

  test('after one visit the game starts and opens every room with the network off', { timeout: 2 * kTestMs }, async () => {
    const game = await openGame();
    await game.home();
    await game.page.evaluate(() => navigator.serviceWorker.ready);  // registered once every bundle is here
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await game.context.setOffline(true);
    let from = game.trace.length;
    await game.page.reload();
    await game.home({ from });
    // Each room's card on the room list (as its playthrough taps it), and its scene.
    const rooms = [[208, 52, 'Scene_Kitchen'], [252, 420, 'Scene_Room_Cleaning'], [550, 211, 'Scene_TV_Lounch'],
                   [820, 200, 'Scene_Clothes_Washing'], [820, 384, 'Scene_Balcony'], [552, 464, 'Scene_Bathroom']];
    for (const [x, y, scene] of rooms) {
      await game.wait(1);
      from = game.trace.length;
      await game.tap(720, 235);  // Play
      await game.waitFor('scene Scene_Selection', { from });
      await game.wait(3);
      await game.tap(x, y);
      await game.waitFor(`scene ${scene}`, { from });
      await game.wait(1);
      from = game.trace.length;
      await game.page.keyboard.press('Escape');
      await game.waitFor('scene Scene_Home', { from });
    }
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  describe('the grown-up gate in front of the store links', () => {
    // Rate us on the home screen, then the gate's digits or its close button by touch.
    async function rateUs(game) {
      await game.home();
      await game.wait(1);
      const from = game.trace.length;
      await game.tap(60, 190);
      await game.waitFor('bridge rateUs', { from });
      return from;
    }
    // The gate's keys in design space, as the card draws them: 1..5 above, 6..9 and 0 below.
    async function tapKey(game, digit) {
      const slot = digit === 0 ? 9 : digit - 1;
      await game.tap(296 + (slot % 5) * 104 + 44, (slot < 5 ? 244 : 128) + 44);
    }
    const answer = (game) => game.page.evaluate(() => String(Module._tidyhome_gate_answer()));
    const opened = (game) => game.context.pages().length - 1;

    test('the right answer opens the store in a new tab', { timeout: kTestMs }, async () => {
      const game = await openGame();
      const from = await rateUs(game);
      await game.waitFor('gate show', { from });
      const digits = await answer(game);
      assert.match(digits, /^[1-9][0-9]$/);
      assert.notEqual(digits[0], digits[1]);
      const tab = game.context.waitForEvent('page');
      await tapKey(game, Number(digits[0]));
      await tapKey(game, Number(digits[1]));
      await game.waitFor('gate pass', { from });
      const store = await tab;
      await store.waitForLoadState();
      assert.equal(store.url(), 'https://play.google.com/store/apps/details?id=org.tidyhome.cleanupgame');
      assert.equal(await store.evaluate(() => window.opener), null, 'the game is not the new tab\'s opener');
      await game.context.close();
    });

    test('a wrong answer, the close button, back or Escape returns to the game', { timeout: kTestMs }, async () => {
      const game = await openGame();
      let from = await rateUs(game);
      const digits = await answer(game);
      await tapKey(game, Number(digits[0]));
      await tapKey(game, (Number(digits[1]) + 1) % 10);
      await game.waitFor('gate cancel', { from });

      from = await rateUs(game);
      await game.tap(800, 492);  // the X at the card's top right
      await game.waitFor('gate cancel', { from });

      from = await rateUs(game);
      await game.page.goBack();
      await game.waitFor('gate cancel', { from });

      from = await rateUs(game);
      await game.page.keyboard.press('Escape');
      await game.waitFor('gate cancel', { from });
      assert.ok(!game.trace.slice(from).some((l) => / key back/.test(l)), 'Escape closed the card, not the game');
      assert.equal(opened(game), 0);
      assert.equal(await answer(game), '0', 'the card is down');
      await game.context.close();
    });

    test('grownUpGate 0 turns it off', { timeout: kTestMs }, async () => {
      const context = await browser.newContext({ viewport: phone, hasTouch: true, isMobile: true });
      await context.addInitScript(() => localStorage.setItem('tidyhome.prefs', 'grownUpGate 0\n'));
      const game = await openGame({ context });
      const tab = context.waitForEvent('page');
      const from = await rateUs(game);
      await tab;
      assert.ok(!game.trace.slice(from).some((l) => / gate /.test(l)));
      await context.close();
    });
  });

  test('a hidden page is the background: nothing moves or sounds until it is shown again', { timeout: kTestMs }, async () => {
    const game = await openGame();
    await game.home();
    // Headless Chromium never hides a page; the page is told so as a switch of tabs would.
    const show = (hidden) => game.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await show(true);
    const hidden = await game.waitFor('background');
    await game.displayFrames(60);  // 4 s of game at this speed: the home title's sounds start at 1.9 s
    await show(false);
    const shown = await game.waitFor('foreground', { from: hidden });
    assert.deepEqual(game.trace.slice(hidden + 1, shown), [], 'the game stood still in the background');
    await game.waitFor(/ sfx m_btn\.mp3$/, { from: shown });  // and goes on when shown
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('a cancelled touch ends quietly and the next tap is one touch', { timeout: kTestMs }, async () => {
    const game = await openGame();
    await game.home();
    await game.wait(1);
    await game.touch('touchStart', 548, 600);
    await game.wait(kFrame);
    await (await game.cdp()).send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    await game.wait(kFrame);
    const from = game.trace.length;
    await game.tap(720, 235);  // Play
    await game.waitFor('scene Scene_Selection', { from });
    assert.equal(game.trace.slice(from).filter((l) => / touch /.test(l)).length, 1, game.trace.slice(from).join('\n'));
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  describe('the pack arrives in bundles', () => {
    // Holds back every bundle but the first (and those named in `let`) until release() is called.
    function holdBundles(allowed = []) {
      let release;
      const released = new Promise((resolve) => { release = resolve; });
      const asked = [];
      const route = (context) => context.route(/\/packs\/.*\.pack$/, async (r) => {
        const name = /\/packs\/([a-z_]+)\./.exec(r.request().url())[1];
        asked.push(r.request().url().replace(/^.*\/packs\//, ''));
        if (name !== 'start' && !allowed.includes(name)) await released;
        await r.continue();
      });
      return { route, release, asked };
    }

    test('the home screen plays on its own bundle, at the one art scale the screen needs', { timeout: kTestMs }, async () => {
      for (const [dpr, scale] of [[1, '1x'], [2, '2x']]) {
        const held = holdBundles();
        const game = await openGame({ dpr, route: held.route });
        await game.home();
        await game.wait(3);  // the title, the character and the buttons have all come in
        assert.ok(await game.page.locator('#loading').isHidden());
        assert.deepEqual(game.errors, [], 'no file the home screen needs is missing');
        held.release();
        await game.page.evaluate(() => navigator.serviceWorker.ready);  // registered once every bundle is here
        assert.ok(held.asked.length >= 9 && held.asked.every((f) => f.endsWith(`.${scale}.pack`)), held.asked.join(' '));
        await game.context.close();
      }
    });

    test('a picture the browser cannot decode shows nothing, said in one line; the home screen plays', { timeout: kTestMs }, async () => {
      // A piece of the title's PNG keeps its header (its size still reads) and loses its pixels.
      const spoil = (context) => context.route(/\/packs\/start\.2x\.pack$/, async (r) => {
        const bytes = Buffer.from(await (await r.fetch()).body());
        const headerBytes = bytes.readUInt32LE(0);
        let at = 4 + headerBytes;
        for (const [name, size] of JSON.parse(bytes.subarray(4, at).toString())) {
          if (name === '2x/qvr_name_1.png') bytes.fill(0x55, at + 33, at + size);
          at += size;
        }
        await r.fulfill({ body: bytes, contentType: 'application/octet-stream' });
      });
      const lines = [];
      const game = await openGame({ route: spoil });
      game.page.on('console', (m) => lines.push(m.text()));
      await game.home();
      await game.wait(2);
      assert.deepEqual(lines.filter((l) => /qvr_name_1/.test(l)), ['tidyhome: qvr_name_1.png: cannot decode the image, it shows nothing']);
      assert.ok(await game.page.locator('#loading').isHidden());
      assert.deepEqual(game.errors, []);
      await game.context.close();
    });

    test('a room whose files have not arrived opens once they have', { timeout: kTestMs }, async () => {
      const held = holdBundles(['sharp', 'menus']);
      const game = await openGame({ route: held.route });
      await pickTvLounge(game);
      const loading = await game.waitFor('scene Scene_Loading');
      await game.waitFor('bridge showSlot2', { from: loading });
      await game.wait(4);  // 2.5 s past the room's time
      assert.ok(!game.trace.slice(loading).some((l) => / scene Scene_TV_Lounch$/.test(l)), 'the room waits for its files');
      assert.ok(await game.page.evaluate(() => tidyhomePage.arrived('tv_lounge')) < 1);
      held.release();
      await game.waitFor('scene Scene_TV_Lounch', { from: loading });
      assert.deepEqual(game.errors, []);
      await game.context.close();
    });
  });

  // The screen as a PNG, looked at in a page of its own: the Play button's width / height and
  // how much each edge of the screen varies.
  async function lookAt(png, box) {
    const page = await browser.newPage();
    try {
      return await page.evaluate(async ({ data, box }) => {
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(image.width, image.height);
        const g = canvas.getContext('2d');
        g.drawImage(image, 0, 0);
        const { data: px, width, height } = g.getImageData(0, 0, image.width, image.height);
        const at = (x, y) => px.subarray((y * width + x) * 4, (y * width + x) * 4 + 3);
        // The Play button's dark green ring (#2e7a1c) inside `box`.
        let [x0, y0, x1, y1] = [Infinity, Infinity, -1, -1];
        for (let y = Math.max(0, box.y0); y < Math.min(height, box.y1); ++y)
          for (let x = Math.max(0, box.x0); x < Math.min(width, box.x1); ++x) {
            const [r, gr, b] = at(x, y);
            if (Math.abs(r - 0x2e) < 24 && Math.abs(gr - 0x7a) < 24 && Math.abs(b - 0x1c) < 24) {
              x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
            }
          }
        // An edge is a flat bar (a letterbox) when its outermost strip, 1 % of the screen deep, is
        // nearly all one exact colour; a scene's edge has the picture's grain and shading.
        const flat = (x0, y0, w, h) => {
          const colours = new Map();
          for (let y = y0; y < y0 + h; ++y)
            for (let x = x0; x < x0 + w; ++x) {
              const key = at(x, y).join();
              colours.set(key, (colours.get(key) || 0) + 1);
            }
          return Math.max(...colours.values()) / (w * h);
        };
        const dx = Math.max(2, Math.round(width / 100)), dy = Math.max(2, Math.round(height / 100));
        return {
          width, height, play: (x1 - x0 + 1) / (y1 - y0 + 1),
          edges: {
            top: flat(0, 0, width, dy), bottom: flat(0, height - dy, width, dy),
            left: flat(0, 0, dx, height), right: flat(width - dx, 0, dx, height),
          },
        };
      }, { data: png.toString('base64'), box });
    } finally {
      await page.close();
    }
  }

  describe('on the screens children hold', () => {
    const screens = [
      { name: '19.5:9 phone', viewport: { width: 915, height: 412 }, dpr: 2.625 },
      { name: '4:3 tablet', viewport: { width: 1024, height: 768 }, dpr: 2 },
    ];
    for (const { name, viewport: size, dpr } of screens) {
      test(`${name}: the canvas holds the screen's pixels (2 a CSS pixel at most, the sharpest art), every edge shows the scene, a touch past the safe area reaches the game`, { timeout: kTestMs }, async () => {
        const game = await openGame({ viewport: size, dpr });
        await game.home();
        await game.wait(1.5);
        const canvas = await game.page.evaluate(() => {
          const c = document.getElementById('canvas');
          return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight, dpr: Math.min(devicePixelRatio, 2) };
        });
        assert.ok(Math.abs(canvas.width - canvas.cssWidth * canvas.dpr) < 1 && Math.abs(canvas.height - canvas.cssHeight * canvas.dpr) < 1,
          JSON.stringify(canvas));
        const look = await lookAt(await game.page.screenshot(), { x0: 0, y0: 0, x1: 0, y1: 0 });
        for (const [edge, share] of Object.entries(look.edges)) assert.ok(share < 0.99, `the ${edge} edge is a flat bar (${share})`);

        // A touch past the safe area reaches the game outside 0..1096 x 0..640.
        const v = viewport(size);
        const outside = size.width / size.height > design.width / design.height ? [-v.x / v.scale / 2, 320] : [548, 640 + (size.height / v.scale - 640) / 4];
        const from = game.trace.length;
        await game.tap(...outside);
        const [x, y] = (/ touch (\S+) (\S+) \w+$/.exec(game.trace[await game.waitFor(/ touch /, { from })]) || []).slice(1).map(Number);
        assert.ok(Math.abs(x - outside[0]) <= 2 && Math.abs(y - outside[1]) <= 2, `touch at ${x} ${y}, not ${outside}`);
        assert.ok(x < 0 || y > 640);
        await game.context.close();
      });

      // The Play button keeps its shape: the safe area is scaled uniformly.
      test(`${name}: the Play button is round`, { timeout: kTestMs }, async () => {
        const game = await openGame({ viewport: size, dpr });
        await game.home();
        await game.wait(1.5);
        const png = await game.page.screenshot();
        const v = viewport(size);
        const centre = { x: (v.x + 720 * v.scale) * dpr, y: (v.y - 235 * v.scale) * dpr };
        const r = 110 * v.scale * dpr;
        const look = await lookAt(png, { x0: Math.round(centre.x - r), y0: Math.round(centre.y - r), x1: Math.round(centre.x + r), y1: Math.round(centre.y + r) });
        assert.ok(look.play >= 0.97 && look.play <= 1.03, `the Play button's width / height is ${look.play.toFixed(3)}`);
        await game.context.close();
      });
    }
  });

  test('held upright, the phone shows the turn-me picture', { timeout: kTestMs }, async () => {
    const game = await openGame({ viewport: { width: phone.height, height: phone.width } });
    await game.waitFor('scene Scene_Home');
    assert.ok(await game.page.locator('#turn').isVisible());
    await game.page.setViewportSize(phone);
    assert.ok(await game.page.locator('#turn').isHidden());
    await game.context.close();
  });
});
