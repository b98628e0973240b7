#!/usr/bin/env bash
# Prints the folder that emscripten's JavaScript tools need on NODE_PATH to find acorn (Debian's
# node-acorn), or nothing when the node on PATH finds it by itself (as Debian's nodejs does).
set -euo pipefail
(cd / && node -e 'require.resolve("acorn")') 2>/dev/null && exit 0
package=$(dpkg-query -L node-acorn 2>/dev/null | awk '/\/acorn\/package\.json$/ && !p { p = $0 } END { print p }')
[ -n "$package" ] || { echo "node-path: acorn is missing for emscripten (the node-acorn package)" >&2; exit 1; }
dirname "$(dirname "$package")"
