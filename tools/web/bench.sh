#!/usr/bin/env bash
# The cost of a frame step in WebAssembly against native: every room's playthrough script through
# the headless runner, built natively (build/release) and for node (build/web), best of three runs
# each, start-up (a one-frame run) taken off, screenshots left out (a step, not a drawing, is
# measured). Prints microseconds per frame and the ratio.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build --preset release --target tidyhome >/dev/null
cmake --build --preset web --target tidyhome_node site >/dev/null
native=(build/release/tidyhome)
wasm=(node --no-experimental-fetch build/web/hosts/web/tidyhome_node.js)  # node's fetch cannot read files
pack=build/release/assets
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

best() {  # best ARGS...: the fastest of three runs, in seconds
  local b=
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    b=$(echo "$e $s ${b:-999}" | awk '{t = $1 - $2; print (t < $3 ? t : $3)}')
  done
  echo "$b"
}
frames() {  # frames SCRIPT: how many frames the runner steps for it
  awk '{ sub(/#.*/, "") } $1 == "wait" { n += int($2 * 60 + 0.5) } $1 == "tap" { n += 2 }
       $1 == "moveto" || $1 == "rub" { n += $NF } END { print n }' "$1"
}

printf '%-16s %7s %12s %12s %6s\n' room frames native_us wasm_us ratio
n0=$(best "${native[@]}" --headless --assets "$pack" --frames 1)
w0=$(best "${wasm[@]}" --headless --assets "$pack" --frames 1)
for script in tests/scripts/*.script; do
  room=$(basename "$script" .script)
  grep -v '^shot ' "$script" >"$tmp/$room.script"
  script=$tmp/$room.script
  f=$(frames "$script")
  n=$(best "${native[@]}" --headless --assets "$pack" --script "$script")
  w=$(best "${wasm[@]}" --headless --assets "$pack" --script "$script")
  echo "$room $f $n $n0 $w $w0" | awk '{ nu = ($3 - $4) * 1e6 / $2; wu = ($5 - $6) * 1e6 / $2;
    printf "%-16s %7d %12.1f %12.1f %6.2f\n", $1, $2, nu, wu, (nu > 0 ? wu / nu : 0) }'
done
