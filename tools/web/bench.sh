#!/usr/bin/env bash
# The cost of a frame step in WebAssembly against native, over many frames in one process:
# bench/step_frames (the six rooms' playthroughs five times over, nothing drawn, each frame the
# fastest of its five) built natively (build/release) and for node (build/web). Start-up is not
# in the figures. Prints the mean, median and 90th percentile of a step in microseconds, and the
# ratios.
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
printf '%-16s %7s %9s %9s %6s %9s %9s %6s %9s %9s %6s\n' room frames mean_nat mean_wasm x \
  p50_nat p50_wasm x p90_nat p90_wasm x
# Rows: the room (one or two words), its frames, the mean, the median and the p90.
paste "$tmp/native" "$tmp/wasm" | awk -F'\t' 'NR > 1 {
  n = split($1, a, " "); m = split($2, b, " ")
  printf "%-16s %7d", substr($1, 1, 16), a[n - 3]
  for (i = 2; i >= 0; i--) printf " %9.2f %9.2f %6.2f", a[n - i], b[m - i], b[m - i] / a[n - i]
  printf "\n" }'
