#!/usr/bin/env python3
"""Serves a built site (build/web/site) on every interface: a static server that sends .wasm as
application/wasm, so browsers compile the game while it downloads.

usage: serve.py [SITE_DIR] [--port N]
"""
import argparse
import functools
import http.server
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.data': 'application/octet-stream',
                      '.webmanifest': 'application/manifest+json'}

    def end_headers(self):
        # The service worker decides what is cached; the browser's own cache must not keep an old build.
        self.send_header('Cache-Control', 'no-cache')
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
    parser = argparse.ArgumentParser()
    parser.add_argument('site', nargs='?', default='build/web/site')
    parser.add_argument('--port', type=int, default=8080)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(('', args.port), functools.partial(Handler, directory=args.site))
    port = server.server_address[1]
    print(f'tidyhome: serving {args.site} at http://localhost:{port}/', flush=True)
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
