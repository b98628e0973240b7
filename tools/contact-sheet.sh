#!/usr/bin/env bash
# Plays every room's scripted playthrough headless, shoots the screen after each wait of half a
# second or more, and lays each room's shots out in one contact sheet (imagemagick montage).
#   tools/contact-sheet.sh [BUILD_DIR] [OUT_DIR]
# BUILD_DIR defaults to build/release (built), OUT_DIR to BUILD_DIR/contact-sheet; the sheets are
# OUT_DIR/ROOM.png, the shots OUT_DIR/ROOM/NN.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-$build/contact-sheet}
[ -x "$build/tidyhome" ] || { echo "contact-sheet: no $build/tidyhome; build first" >&2; exit 1; }
command -v montage >/dev/null || { echo "contact-sheet: montage not found (apt-get install imagemagick)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
for script in tests/scripts/*.script; do
  room=$(basename "$script" .script)
  [ "$room" = menus ] && continue
  rm -rf "${out:?}/$room"
  mkdir -p "$out/$room"
  # The playthrough without its own shots, with a numbered shot after each long enough wait.
  awk -v dir="$out/$room" '
    /^shot / { next }
    { print }
    $1 == "wait" && $2 + 0 >= 0.5 { printf "shot %s/%02d.png\n", dir, ++n }
  ' "$script" > "$out/$room/play.script"
  "$build/tidyhome" --headless --script "$out/$room/play.script" --assets "$build/assets" >/dev/null 2>"$out/$room/errors.txt" ||
    { echo "contact-sheet: $room: the playthrough failed:" >&2; cat "$out/$room/errors.txt" >&2; exit 1; }
  montage -font DejaVu-Sans -pointsize 12 -label '%t' "$out/$room"/[0-9]*.png -tile 6x -geometry 274x160+4+4 \
    -title "$room" "$out/$room.png"
  echo "$out/$room.png"
done
