// The pack's bundler (tools/web/pack.py) on a small pack of its own: which file goes in which
// bundle, the 2x pictures in the 2x bundles only, and bundles the page can read back.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
let dir, index;

// A bundle's files as [path, text], read the way the page reads them.
function unpack(file) {
  const bytes = readFileSync(file);
  const headerBytes = bytes.readUInt32LE(0);
  let at = 4 + headerBytes;
  return JSON.parse(bytes.subarray(4, at).toString()).map(([name, size]) => {
    const text = bytes.subarray(at, at + size).toString();
    at += size;
    return [name, text];
  });
}

before(() => {
  dir = mkdtempSync(path.join(tmpdir(), 'tidyhome-pack-'));
  const [manifests, pack, out] = ['manifest', 'pack', 'out'].map((d) => path.join(dir, d));
  mkdirSync(manifests);
  mkdirSync(path.join(pack, '2x'), { recursive: true });
  mkdirSync(out);
  writeFileSync(path.join(manifests, 'menus.txt'), [
    '# ---------------- home', 'image home.png 10x10', '    fill #fff', 'sound "a tune.mp3" tune calm',
    '# ---------------- room list', 'image list.png 10x10', '',
  ].join('\n'));
  writeFileSync(path.join(manifests, 'room.txt'), 'image room.png 10x10\nparticles p.plist tap\nimage gone.png 4x4\n');
  writeFileSync(path.join(manifests, 'web.txt'), 'image icon.png 8x8\n');
  writeFileSync(path.join(pack, 'manifest.txt'), '# all\nimage home.png 10x10\n    fill #fff\nimage list.png 10x10\n');
  for (const f of ['home.png', 'a tune.mp3', 'list.png', 'room.png', 'p.plist', 'click.mp3', 'stray.png', 'icon.png', '.assetgen-cache'])
    writeFileSync(path.join(pack, f), f);
  writeFileSync(path.join(pack, '2x', 'room.png'), '2x room');
  writeFileSync(path.join(out, 'old.1x.pack'), 'an earlier plan');
  writeFileSync(path.join(dir, 'plan.txt'), [
    '# a plan', 'start  manifest.txt menus.txt#home 1x:room.png', '       click.mp3 -*tune*', 'sharp  room.png',
    'menus  menus.txt', 'room   room.txt menus.txt', '',
  ].join('\n'));
  execFileSync('python3', [path.join(repo, 'tools/web/pack.py'), path.join(dir, 'plan.txt'), manifests, pack, out, path.join(dir, 'index.json')]);
  index = JSON.parse(readFileSync(path.join(dir, 'index.json'), 'utf8'));
});

after(() => rmSync(dir, { recursive: true, force: true }));

test('every pack file in one bundle, in plan order, a kept-out one in the next that names it, a 1x-first picture\'s 2x in the next; the rest in the first; the site\'s own and hidden files in none', () => {
  const names = (bundle) => unpack(path.join(dir, 'out', bundle)).map(([n]) => n);
  assert.deepEqual(names('start.1x.pack'), ['manifest.txt', 'home.png', 'room.png', 'click.mp3', 'stray.png']);
  assert.deepEqual(names('menus.1x.pack'), ['a tune.mp3', 'list.png']);
  assert.deepEqual(names('room.1x.pack'), ['p.plist']);  // gone.png is not in the pack
  assert.deepEqual(names('room.2x.pack'), ['p.plist']);
  // room.png shown at 1x first: its 1x file in the first bundle at both scales, its 2x one next.
  assert.deepEqual(names('start.2x.pack'), names('start.1x.pack'));
  assert.ok(!existsSync(path.join(dir, 'out', 'sharp.1x.pack')), 'nothing sharper at 1x: no bundle');
  assert.deepEqual(names('sharp.2x.pack'), ['2x/room.png']);
  assert.ok(!existsSync(path.join(dir, 'out', 'old.1x.pack')), 'a bundle of an earlier plan is removed');
});

test('the index gives each scale\'s bundles with their sizes; the manifest keeps only its entry lines', () => {
  assert.deepEqual(Object.keys(index), ['1', '2']);
  for (const [scale, bundles] of Object.entries(index)) {
    assert.deepEqual(bundles.map(([n]) => n), scale === '1' ? ['start', 'menus', 'room'] : ['start', 'sharp', 'menus', 'room']);
    for (const [name, bytes] of bundles)
      assert.equal(readFileSync(path.join(dir, 'out', `${name}.${scale}x.pack`)).length, bytes);
  }
  const files = Object.fromEntries(unpack(path.join(dir, 'out', 'start.1x.pack')));
  assert.equal(files['manifest.txt'], 'image home.png 10x10\nimage list.png 10x10\n');
  assert.equal(files['home.png'], 'home.png');
  assert.equal(Object.fromEntries(unpack(path.join(dir, 'out', 'sharp.2x.pack')))['2x/room.png'], '2x room');
});
