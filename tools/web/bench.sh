#!/usr/bin/env bash
# The cost of a frame step in WebAssembly against native, over many frames in one process:
# bench/step_frames (the six rooms' playthroughs three times over, nothing drawn, the fastest pass
# of each room) built natively (build/release) and for node (build/web). Start-up is not in the
# figures. Prints the mean and 90th percentile of a step in microseconds, and the ratios.
# Pin it to one core for steady figures: taskset -c 5 bash tools/web/bench.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build --preset release --target step_frames asset_pack >/dev/null
cmake --build --preset web --target step_frames_node >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build/release/bench/step_frames build/release/assets tests/scripts >"$tmp/native"
# node's fetch cannot read local files: the wasm is read through the file system instead.
node --no-experimental-fetch build/web/hosts/web/step_frames.js build/release/assets tests/scripts >"$tmp/wasm"
printf '%-16s %7s %10s %10s %10s %10s %6s %6s\n' room frames native_us wasm_us native_p90 wasm_p90 mean_x p90_x
# Rows: the room (one or two words), its frames, the mean and the p90.
paste "$tmp/native" "$tmp/wasm" | awk -F'\t' 'NR > 1 {
  n = split($1, a, " "); m = split($2, b, " ")
  printf "%-16s %7d %10.2f %10.2f %10.2f %10.2f %6.2f %6.2f\n", substr($1, 1, 16), a[n - 2], a[n - 1], b[m - 1],
         a[n], b[m], b[m - 1] / a[n - 1], b[m] / a[n] }'
