#!/usr/bin/env bash
# Each room's scripted playthrough as a whole headless process: its game time against the wall
# time it took without shots, and its peak memory with its shots taken.
#   bench/playthroughs.sh [BUILD_DIR]      (default build/release)
set -euo pipefail
build=$(realpath "${1:-build/release}")
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-16s %9s %9s %9s %12s %12s\n' room game-s wall-s x-real peak-MB shots-peak-MB
for script in "$here"/tests/scripts/*.script; do
    room=$(basename "$script" .script)
    grep -v '^shot' "$script" > "$work/$room.script"
    # Best of three: the machine may be busy.
    best=999
    for _ in 1 2 3; do
        t0=$(date +%s%N)
        /usr/bin/time -f '%M' -o "$work/time" "$build/tidyhome" --headless --assets "$build/assets" \
            --script "$work/$room.script" --trace "$work/trace" >/dev/null 2>&1
        wall=$(awk -v a="$t0" -v b="$(date +%s%N)" 'BEGIN { print (b - a) / 1e9 }')
        read -r peak < "$work/time"
        best=$(echo "$wall $best" | awk '{print ($1 < $2) ? $1 : $2}')
        bestPeak=$peak
    done
    game=$(tail -1 "$work/trace" | cut -d' ' -f1)
    (cd "$work" && /usr/bin/time -f '%M' -o "$work/shots" "$build/tidyhome" --headless --assets "$build/assets" \
        --script "$script" >/dev/null 2>&1)
    awk -v r="$room" -v g="$game" -v w="$best" -v p="$bestPeak" -v s="$(cat "$work/shots")" \
        'BEGIN { printf "%-16s %9.1f %9.3f %8.0fx %12.1f %12.1f\n", r, g, w, g / (w > 0 ? w : 0.001), p / 1024, s / 1024 }'
done
