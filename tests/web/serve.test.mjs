// The development server (tools/web/serve.py) on a small site of its own: only the site's files,
// their precompressed copies to a browser that accepts them, and a hosted page's headers.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import http from 'node:http';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
let server, origin, dir;

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), 'tidyhome-serve-'));
  const site = path.join(dir, 'site');
  mkdirSync(path.join(site, 'packs'), { recursive: true });
  writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>t</title>');
  writeFileSync(path.join(site, 'page.js'), 'plain');
  writeFileSync(path.join(site, 'page.js.br'), brotliCompressSync('plain'));
  writeFileSync(path.join(site, 'page.js.gz'), gzipSync('plain'));
  writeFileSync(path.join(site, 'game.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  writeFileSync(path.join(site, '.hidden'), 'secret');
  writeFileSync(path.join(dir, 'outside.txt'), 'secret');
  symlinkSync(path.join(dir, 'outside.txt'), path.join(site, 'link.txt'));
  symlinkSync(dir, path.join(site, 'up'));
  server = spawn('python3', [path.join(repo, 'tools/web/serve.py'), site, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  origin = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not start in 10 s')), 10000);
    server.stdout.on('data', (d) => {
      const m = /http:\/\/localhost:(\d+)\//.exec(String(d));
      if (m) { clearTimeout(timer); resolve(`http://localhost:${m[1]}`); }
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
});

after(() => {
  server?.kill();
  rmSync(dir, { recursive: true, force: true });
});

// The raw response, body undecoded (fetch would decode it itself); the path is sent as written.
function get(file, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(origin + '/', { path: file, headers, timeout: 5000 }, (response) => {
      const parts = [];
      response.on('data', (d) => parts.push(d));
      response.on('end', () => resolve({
        status: response.statusCode, headers: { get: (k) => response.headers[k] ?? null }, body: Buffer.concat(parts),
      }));
    });
    request.on('timeout', () => request.destroy(new Error(`${file}: no answer in 5 s`)));
    request.on('error', reject);
  });
}

describe('the development server', { timeout: 30000 }, () => {
  test('its help says it is a development server', async () => {
    const help = spawn('python3', [path.join(repo, 'tools/web/serve.py'), '--help']);
    let out = '';
    help.stdout.on('data', (d) => { out += d; });
    await new Promise((resolve) => help.on('exit', resolve));
    assert.match(out, /development server/);
  });

  test('serves the site with types, nosniff, a content security policy and no framing', async () => {
    for (const [file, type] of [['/', /^text\/html/], ['/index.html', /^text\/html/], ['/game.wasm', /^application\/wasm$/]]) {
      const r = await get(file);
      assert.equal(r.status, 200, file);
      assert.match(r.headers.get('content-type'), type, file);
      assert.equal(r.headers.get('x-content-type-options'), 'nosniff');
      assert.equal(r.headers.get('x-frame-options'), 'DENY');
      const policy = r.headers.get('content-security-policy');
      for (const rule of ["default-src 'self'", "'wasm-unsafe-eval'", "frame-ancestors 'none'", "object-src 'none'"])
        assert.ok(policy.includes(rule), `${rule} in ${policy}`);
    }
  });

  test('lists no folder, serves nothing hidden or outside the site', async () => {
    for (const file of ['/packs/', '/packs', '/.hidden', '/link.txt', '/up/outside.txt', '/../outside.txt', '/%2e%2e/outside.txt', '/missing'])
      assert.equal((await get(file)).status, 404, file);
  });

  test('sends the precompressed copy the browser accepts, with Vary', async () => {
    const cases = [
      ['br, gzip', 'br'], ['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip', 'gzip'], ['identity', null], ['', null],
    ];
    for (const [accept, coding] of cases) {
      const r = await get('/page.js', { 'Accept-Encoding': accept });
      assert.equal(r.headers.get('content-encoding'), coding, accept);
      assert.equal(r.headers.get('vary'), 'Accept-Encoding');
      assert.match(r.headers.get('content-type'), /^text\/javascript/);
      const plain = coding === 'br' ? brotliDecompressSync(r.body) : coding === 'gzip' ? gunzipSync(r.body) : r.body;
      assert.equal(String(plain), 'plain', accept);
    }
  });

  test('answers an unchanged file with 304', async () => {
    const first = await get('/page.js');
    const again = await get('/page.js', { 'If-Modified-Since': first.headers.get('last-modified') });
    assert.equal(again.status, 304);
  });
});
