#!/usr/bin/env bash
# Fetches the Debian source packages of the libraries the browser build links (SDL2, SDL2_image,
# SDL2_mixer, pugixml, zlib, pixman, libpng) at the versions recorded in deps.lock beside this
# script and builds them with emscripten, for size (-Oz, link-time optimisation) and with only
# what the game uses, into build/web/libs/prefix. Emscripten's system libraries go to
# build/web/emcache, starting from the ones Debian's emscripten has prebuilt. Run it before
# `cmake --preset web` (tools/test.sh and tools/web/play.sh do); a second run costs nothing.
#
# The deb-src list, the package lists and apt's caches live under build/web/libs/apt: the
# system's apt setup is read for nothing and changed in nothing.
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
lock=$here/deps.lock
web=$here/../../build/web
mkdir -p "$web/libs" && web=$(cd "$web" && pwd)
out=$web/libs
prefix=$out/prefix
jobs=$(nproc)
# The stamps are this script's and the lock's own: a change to either builds everything again.
stamp=$out/stamp/$(cat "$0" "$lock" | sha256sum | cut -c1-16)
[ -e "$stamp/all" ] && exit 0

for tool in emcmake emmake em-config apt-get apt-cache dpkg-source cmake ninja pkg-config; do
  command -v "$tool" >/dev/null || { echo "build-deps: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
done
stb=$(pkg-config --cflags stb) || { echo "build-deps: stb_image is missing (libstb-dev)" >&2; exit 1; }
node_path=$(bash "$here/node-path.sh")
export NODE_PATH=$node_path

# Emscripten's cache in the build tree, starting as a copy of what Debian's package prebuilt
# (asked for before EM_CACHE points elsewhere: em-config would answer with that, and fill it).
prebuilt=$(env -u EM_CACHE em-config CACHE)
export EM_CACHE=$web/emcache EM_FROZEN_CACHE=
if [ ! -e "$EM_CACHE/sysroot" ] && [ -e "$prebuilt/sysroot" ]; then
  mkdir -p "$EM_CACHE" && cp -a "$prebuilt/." "$EM_CACHE/"
fi

# Every library for size: -Oz, and link-time optimisation, so the game's link keeps only what it calls.
opt="-Oz -DNDEBUG -flto"

# A private deb-src list for this machine's Debian release, from the archive its own apt uses.
. /etc/os-release
archive=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$archive" ] ||
  archive=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list 2>/dev/null)
[ -n "$archive" ] || { echo "build-deps: no Debian archive in this machine's apt sources" >&2; exit 1; }
# A new stamp starts from nothing: no library of an earlier build is left in the prefix.
[ -d "$stamp" ] || rm -rf "$prefix" "$out/build" "$out/stamp"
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

locked() {  # locked PACKAGE: its version in deps.lock
  local v
  v=$(awk -v p="$1" '$1 == p { print $2 }' "$lock")
  [ -n "$v" ] || { echo "build-deps: $1 has no version in $lock" >&2; exit 1; }
  echo "$v"
}
offered() {  # offered PACKAGE: the source versions the archive's lists hold
  apt-cache "${apt_private[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u | tr '\n' ' '
}

fetch() {  # fetch PACKAGE: unpacks its locked source into $out/src/PACKAGE (patches applied)
  local p=$1 v
  v=$(locked "$p")
  [ -d "$out/src/$p" ] && [ "$(cat "$out/src/$p.version" 2>/dev/null)" = "$v" ] && return
  # The lists are fetched once, and again when they lack a version the lock asks for.
  if [ ! -e "$out/apt/updated" ] || [[ " $(offered "$p")" != *" $v "* ]]; then
    apt-get "${apt_private[@]}" update >/dev/null && touch "$out/apt/updated"
  fi
  [[ " $(offered "$p")" == *" $v "* ]] || {
    echo "build-deps: $lock pins $p $v, but $archive offers $p $(offered "$p")" >&2
    echo "build-deps: build and play with the offered version, then record it in the lock" >&2
    exit 1
  }
  rm -rf "$out/src/$p" "$out/src/$p.dl" && mkdir -p "$out/src/$p.dl"
  if (cd "$out/src/$p.dl" && apt-get "${apt_private[@]}" source --download-only "$p=$v" >"$out/src/$p.log" 2>&1); then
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
  echo "$v" >"$out/src/$p.version"
}

build() {  # build PACKAGE CMAKE_ARGS...: configures, builds and installs it into $prefix
  local p=$1; shift
  [ -e "$stamp/$p" ] && return
  fetch "$p"
  echo "build-deps: building $p with emscripten"
  rm -rf "$out/build/$p"
  emcmake cmake -S "$out/src/$p" -B "$out/build/$p" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$opt" -DCMAKE_CXX_FLAGS_RELEASE="$opt" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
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
  (cd "$out/build/zlib" && CFLAGS="$opt" emconfigure ./configure --static --prefix="$prefix" &&
     emmake make -j "$jobs" libz.a && emmake make install) >"$out/build-zlib.log" 2>&1 ||
    { tail -30 "$out/build-zlib.log" >&2; exit 1; }
  touch "$stamp/zlib"
}

build_zlib
build pugixml -DPUGIXML_BUILD_TESTS=OFF
# SDL2 with video, events, audio, timers and the WebGL renderer; no joystick, haptic, sensor,
# power, locale or URL parts, no dummy, disk or offscreen drivers, its own small iconv (the mixer
# reads MP3 tags with it) instead of the C library's tables, and of the software blitters (its
# SDL_internal.h switches) only those from 8-bit palette pictures (grey ones decode so); other
# conversions, which the game's decoder does itself, take SDL's slow generic path.
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_SYSTEM_ICONV=OFF \
  -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DSDL_OPENGL=OFF \
  -DCMAKE_C_FLAGS="-DSDL_VIDEO_RENDER_SW=0 -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 \
    -DSDL_HAVE_BLIT_A=0 -DSDL_HAVE_BLIT_N=0 -DSDL_HAVE_BLIT_AUTO=0"
build libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
# pixman's configure, without the x86 and ARM SIMD paths that WebAssembly has none of.
build_pixman() {
  [ -e "$stamp/pixman" ] && return
  fetch pixman
  echo "build-deps: building pixman with emscripten"
  rm -rf "$out/build/pixman" && mkdir -p "$out/build" && cp -a "$out/src/pixman" "$out/build/pixman"
  (cd "$out/build/pixman" &&
     CFLAGS="$opt" emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" --disable-shared --enable-static \
       --disable-gtk --disable-libpng --disable-openmp --disable-timers --disable-mmx --disable-sse2 --disable-ssse3 \
       --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-a64-neon --disable-mips-dspr2 \
       --disable-loongson-mmi &&
     emmake make -j "$jobs" -C pixman install && emmake make install-pkgconfigDATA) >"$out/build-pixman.log" 2>&1 ||
    { tail -30 "$out/build-pixman.log" >&2; exit 1; }
  touch "$stamp/pixman"
}
build_pixman
# Images through stb_image (Debian's libstb-dev, not the copy in the source), PNG and JPEG only.
fetch libsdl2-image
rm -f "$out/src/libsdl2-image/stb_image.h"
build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DCMAKE_C_FLAGS="$stb" -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
# Sound through the mixer's own decoders for what the pack holds: dr_mp3 for MP3, stb_vorbis for Ogg.
build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=OFF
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
