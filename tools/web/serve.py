#!/usr/bin/env python3
"""A development server for the built site (build/web/site), on every interface so that a phone on
the same network can play it. It serves the site's files only: no folder listings, nothing
outside the site (a symlink out of it is not followed), .wasm as application/wasm so the game
compiles while it downloads, a file's precompressed copy (NAME.br, NAME.gz) to a browser that
accepts it, and the headers a hosted page should have (nosniff, a content security policy, no
framing). For a public site use a real web server with the same rules (see the README).

usage: serve.py [SITE_DIR] [--port N]
"""
import argparse
import email.utils
import http.server
import os
import socket
import sys

TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
         '.webmanifest': 'application/manifest+json', '.json': 'application/json', '.png': 'image/png',
         '.jpg': 'image/jpeg', '.pack': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8'}

# The page runs its own scripts and WebAssembly, its inline style sheet, and fetches only from here.
POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
          "img-src 'self' data: blob:; media-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; "
          "manifest-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'")

ENCODINGS = (('br', '.br'), ('gzip', '.gz'))  # the server's preference, best first


def accepted(header):
    """The content codings an Accept-Encoding header allows (q > 0)."""
    codings = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        q = 1.0
        for p in params.split(';'):
            key, _, value = p.strip().partition('=')
            if key == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


class Handler(http.server.BaseHTTPRequestHandler):
    root = ''  # the site's real path

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def site_file(self):
        """The real path of the file the request names, or None: only regular files inside the
        site, no hidden names, a folder only through its index.html."""
        path = self.path.split('?', 1)[0].split('#', 1)[0]
        parts = [p for p in path.split('/') if p]
        if any(p.startswith('.') or '\\' in p or '\0' in p for p in parts):
            return None
        full = os.path.realpath(os.path.join(self.root, *parts))
        if os.path.isdir(full):
            full = os.path.realpath(os.path.join(full, 'index.html'))
        if os.path.commonpath([full, self.root]) != self.root or not os.path.isfile(full):
            return None
        return full

    def respond(self, body):
        full = self.site_file()
        if full is None:
            self.send_error(404)
            return
        sent, coding = full, None
        wanted = accepted(self.headers.get('Accept-Encoding'))
        for name, ext in ENCODINGS:
            if name in wanted and os.path.isfile(full + ext) and os.path.realpath(full + ext) == full + ext:
                sent, coding = full + ext, name
                break
        stat = os.stat(sent)
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        since = self.headers.get('If-Modified-Since')
        status = 200
        if since:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    status = 304
            except (TypeError, ValueError):
                pass
        self.send_response(status)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(full)[1], 'application/octet-stream'))
        self.send_header('Last-Modified', modified)
        if any(os.path.isfile(full + ext) for _, ext in ENCODINGS):
            self.send_header('Vary', 'Accept-Encoding')
        if status == 304:
            self.end_headers()
            return
        if coding:
            self.send_header('Content-Encoding', coding)
        self.send_header('Content-Length', str(stat.st_size))
        self.end_headers()
        if body:
            with open(sent, 'rb') as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)

    def end_headers(self):
        # The service worker decides what is cached; the browser's own cache must not keep an old build.
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('X-Content-Type-Options', 'nosniff')
        self.send_header('Content-Security-Policy', POLICY)
        self.send_header('X-Frame-Options', 'DENY')
        super().end_headers()

    def log_message(self, *args):
        pass


def lan_address():
    """The address other machines on this network reach us at (no packet is sent)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(('192.0.2.1', 9))
            return s.getsockname()[0]
        except OSError:
            return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('site', nargs='?', default='build/web/site', help='the built site (default build/web/site)')
    parser.add_argument('--port', type=int, default=8080, help='the port (default 8080, 0 picks a free one)')
    args = parser.parse_args()
    if not os.path.isdir(args.site):
        sys.exit(f'tidyhome: no site at {args.site} (build it with: cmake --build --preset web)')
    Handler.root = os.path.realpath(args.site)
    server = http.server.ThreadingHTTPServer(('', args.port), Handler)
    port = server.server_address[1]
    print(f'tidyhome: development server: serving {args.site} at http://localhost:{port}/', flush=True)
    lan = lan_address()
    if lan:
        print(f'tidyhome: on a phone on the same network open http://{lan}:{port}/ '
              '(sound, install and offline need https or localhost)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        sys.exit(0)


if __name__ == '__main__':
    main()
