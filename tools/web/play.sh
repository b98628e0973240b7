#!/usr/bin/env bash
# Builds the browser version (the first run also builds its libraries, a few minutes) and serves
# it on this machine's port 8080 (or PORT).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/web/build-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web
exec python3 tools/web/serve.py build/web/site --port "${PORT:-8080}"
