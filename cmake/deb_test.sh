#!/usr/bin/env bash
# Makes the .deb, unpacks it into a temporary root and starts the game from there, headless: the
# installed binary must find its installed pack, and the menu entry and its icon must be there.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$root/out" >"$root/cpack.log" 2>&1 || { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/out/*.deb)
dpkg-deb --field "$deb" Package Depends
dpkg -x "$deb" "$root/fs"
for f in usr/bin/tidyhome usr/lib/tidyhome/tidyhome-desktop usr/lib/tidyhome/assets/manifest.txt usr/share/applications/tidyhome.desktop \
         usr/share/icons/hicolor/512x512/apps/tidyhome.png; do
  [ -e "$root/fs/$f" ] || { echo "the package lacks /$f"; exit 1; }
done
grep -qx 'Exec=tidyhome' "$root/fs/usr/share/applications/tidyhome.desktop"
# Strict: every file the game asks for in its first seconds must come from the installed pack.
"$root/fs/usr/bin/tidyhome" --headless --strict-assets --frames 300 --trace "$root/trace.txt"
grep -q ' scene Scene_Home$' "$root/trace.txt"
# Any other command line is the installed desktop game's: it reads the arguments (and refuses this one).
status=0
"$root/fs/usr/bin/tidyhome" --not-an-option 2>"$root/desktop.txt" || status=$?
[ "$status" -eq 2 ] && grep -q "unknown option '--not-an-option'" "$root/desktop.txt" ||
  { echo "the installed tidyhome did not start the installed desktop game (status $status)"; cat "$root/desktop.txt"; exit 1; }
echo "installed and started: $(basename "$deb")"
