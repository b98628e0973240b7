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
echo "installed and started: $(basename "$deb")"
