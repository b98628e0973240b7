#!/usr/bin/env bash
# Fetches the Debian source packages of the libraries the browser build links (SDL2, SDL2_image,
# SDL2_mixer, pugixml, zlib, pixman, libpng) and builds them with emscripten into OUT/prefix. A package that is
# built already (its stamp exists) is skipped, so a second run costs nothing.
#
# usage: build-deps.sh OUT      (EM_CACHE should point inside the build tree, as the web preset does)
#
# The deb-src list, the package lists and apt's caches live under OUT/apt: the system's apt setup
# is read for nothing and changed in nothing.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUT" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$out/prefix
jobs=$(nproc)
# The stamps are this script's own: a changed script builds everything again.
stamp=$out/stamp/$(sha256sum "$0" | cut -c1-16)
[ -e "$stamp/all" ] && exit 0

for tool in emcmake emmake apt-get dpkg-source cmake ninja; do
  command -v "$tool" >/dev/null || { echo "build-deps: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
done
[ -f /usr/include/stb/stb_image.h ] || { echo "build-deps: /usr/include/stb/stb_image.h is missing (libstb-dev)" >&2; exit 1; }

# A private deb-src list for this machine's Debian release, from the archive its own apt uses.
. /etc/os-release
archive=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$archive" ] ||
  archive=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list 2>/dev/null)
[ -n "$archive" ] || { echo "build-deps: no Debian archive in this machine's apt sources" >&2; exit 1; }
mkdir -p "$out/apt/sources.list.d" "$out/apt/lists/partial" "$out/apt/cache/archives/partial" "$stamp" "$out/src"
cat >"$out/apt/sources.list.d/deb-src.sources" <<SOURCES
Types: deb-src
URIs: $archive
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_private=(-o "Dir::Etc::SourceParts=$out/apt/sources.list.d" -o Dir::Etc::SourceList=/dev/null
             -o "Dir::State::Lists=$out/apt/lists" -o "Dir::Cache=$out/apt/cache"
             -o APT::Sandbox::User=root -q)

fetch() {  # fetch PACKAGE: unpacks its source into $out/src/PACKAGE (patches applied)
  local p=$1
  [ -d "$out/src/$p" ] && return
  [ -e "$out/apt/updated" ] || { apt-get "${apt_private[@]}" update >/dev/null; touch "$out/apt/updated"; }
  rm -rf "$out/src/$p.dl" && mkdir -p "$out/src/$p.dl"
  if (cd "$out/src/$p.dl" && apt-get "${apt_private[@]}" source --download-only "$p" >"$out/src/$p.log" 2>&1); then
    (cd "$out/src/$p.dl" && dpkg-source -q -x ./*.dsc unpacked >>"$out/src/$p.log" 2>&1)
  else
    # Some mirrors lack a package's Debian diff; its upstream tarball (checked by apt against the
    # signed index) is then built as it is.
    local orig=("$out/src/$p.dl"/*.orig.tar.*)
    [ -f "${orig[0]}" ] || { cat "$out/src/$p.log" >&2; exit 1; }
    echo "build-deps: $p: no Debian diff on the mirror, building its upstream source"
    mkdir "$out/src/$p.dl/unpacked" && tar xf "${orig[0]}" -C "$out/src/$p.dl/unpacked" --strip-components=1
  fi
  mv "$out/src/$p.dl/unpacked" "$out/src/$p"
  rm -rf "$out/src/$p.dl"
}

build() {  # build PACKAGE CMAKE_ARGS...: configures, builds and installs it into $prefix
  local p=$1; shift
  [ -e "$stamp/$p" ] && return
  fetch "$p"
  echo "build-deps: building $p with emscripten"
  rm -rf "$out/build/$p"
  emcmake cmake -S "$out/src/$p" -B "$out/build/$p" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$out/build-$p.log" 2>&1 ||
    { tail -30 "$out/build-$p.log" >&2; exit 1; }
  cmake --build "$out/build/$p" -j "$jobs" >>"$out/build-$p.log" 2>&1 &&
    cmake --install "$out/build/$p" >>"$out/build-$p.log" 2>&1 ||
    { tail -30 "$out/build-$p.log" >&2; exit 1; }
  touch "$stamp/$p"
}

# zlib's CMake file wants Windows resources that Debian's source leaves out: its own configure instead.
build_zlib() {
  [ -e "$stamp/zlib" ] && return
  fetch zlib
  echo "build-deps: building zlib with emscripten"
  rm -rf "$out/build/zlib" && mkdir -p "$out/build" && cp -a "$out/src/zlib" "$out/build/zlib"
  (cd "$out/build/zlib" && emconfigure ./configure --static --prefix="$prefix" &&
     emmake make -j "$jobs" libz.a && emmake make install) >"$out/build-zlib.log" 2>&1 ||
    { tail -30 "$out/build-zlib.log" >&2; exit 1; }
  touch "$stamp/zlib"
}

build_zlib
build pugixml -DPUGIXML_BUILD_TESTS=OFF
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
# pixman's configure, without the x86 and ARM SIMD paths that WebAssembly has none of.
build_pixman() {
  [ -e "$stamp/pixman" ] && return
  fetch pixman
  echo "build-deps: building pixman with emscripten"
  rm -rf "$out/build/pixman" && mkdir -p "$out/build" && cp -a "$out/src/pixman" "$out/build/pixman"
  (cd "$out/build/pixman" &&
     emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" --disable-shared --enable-static \
       --disable-gtk --disable-libpng --disable-openmp --disable-timers --disable-mmx --disable-sse2 --disable-ssse3 \
       --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-a64-neon --disable-mips-dspr2 \
       --disable-loongson-mmi &&
     emmake make -j "$jobs" -C pixman install && emmake make install-pkgconfigDATA) >"$out/build-pixman.log" 2>&1 ||
    { tail -30 "$out/build-pixman.log" >&2; exit 1; }
  touch "$stamp/pixman"
}
build_pixman
# Images through stb_image (Debian's libstb-dev, not the copy in the source), PNG and JPEG only.
rm -f "$out/src/libsdl2-image/stb_image.h"
build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DCMAKE_C_FLAGS=-I/usr/include/stb \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
# Sound through the mixer's own decoders: dr_mp3 for MP3, stb_vorbis for Ogg.
build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
# Their static builds install no pkg-config files; the engine finds them through these.
for lib in SDL2_image SDL2_mixer; do
  cat >"$prefix/lib/pkgconfig/$lib.pc" <<PC
prefix=$prefix
Name: $lib
Description: $lib for emscripten, built from Debian's source
Version: 2
Requires: sdl2
Libs: -L\${prefix}/lib -l$lib
Cflags: -I\${prefix}/include/SDL2
PC
done
touch "$stamp/all"
echo "build-deps: libraries ready in $prefix"
