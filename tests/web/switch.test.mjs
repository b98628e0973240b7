// One-switch play in Debian's Chromium: with `oneSwitch 1` stored, a key of the keyboard (which
// is how a switch-access device arrives) or a tap anywhere is the one switch. Every wait has a
// deadline and every test a time limit.
//
//   TIDYHOME_SITE=build/web/site CHROMIUM=/usr/bin/chromium node --test tests/web/switch.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { Game, kTestMs, kWaitMs, phone, startSite } from './support.mjs';

let site;

before(async () => {
  site = await startSite();
});

after(async () => {
  await site?.stop();
});

test('a key picks Play, a tap anywhere picks the glowing room, and in the room a key does its first step', { timeout: kTestMs }, async () => {
  const context = await site.browser.newContext({ viewport: phone, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  context.setDefaultTimeout(kWaitMs);
  await context.addInitScript(() => localStorage.setItem('tidyhome.prefs', 'oneSwitch 1\n'));
  const page = await context.newPage();
  const game = new Game(page, context);
  await page.goto(site.origin + '/?trace&speed=4');
  await game.waitFor('scene Scene_Home');
  await game.waitFor('sfx scan_tick.mp3');

  let from = game.trace.length;
  await page.keyboard.press('Space');
  await game.waitFor('switch', { from });
  await game.waitFor('button qvr_play_btn.png', { from });
  await game.waitFor('scene Scene_Selection', { from });

  // The glow comes once the cards are in; a tap far from every card picks the one it is on.
  from = game.trace.length;
  await game.waitFor('sfx scan_tick.mp3', { from });
  await game.tap(20, 20);
  await game.waitFor(/ store-set level \d$/, { from });
  await game.waitFor('scene Scene_Loading', { from });
  await game.waitFor(/ scene Scene_(?!Loading)\w+$/, { from: game.trace.length - 1 });

  // In the room a press performs the step the hint shows: the room's own sounds follow it.
  await game.wait(2);
  from = game.trace.length;
  await page.keyboard.press('Enter');
  await game.waitFor('switch', { from });
  await game.waitFor(/ sfx \S+$/, { from });
  assert.ok(!game.trace.slice(from).some((l) => / touch /.test(l)), 'a press is no touch');
  assert.deepEqual(game.errors, []);
  await context.close();
});
