#!/usr/bin/env bash
# Installs what is missing, builds the release game and runs every test; then builds the browser
# version and plays it in Chromium (CI insists on that part, elsewhere it needs emscripten and
# chromium installed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j "$(nproc)"

if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then
  [ -z "${CI:-}" ] || { echo "CI needs emscripten and chromium for the browser tests" >&2; exit 1; }
  echo "== browser tests skipped: emscripten or chromium is not installed =="
  exit 0
fi
echo "== browser build =="
bash tools/web/build-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web
echo "== browser tests =="
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node --test --test-concurrency=1 tests/web/
