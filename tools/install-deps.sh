#!/usr/bin/env bash
# Installs the Debian packages tidyhome builds with, only those that are missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev   # window, renderer, image decoding, audio
  libpugixml-dev zlib1g-dev                         # particle property lists, embedded textures
  libcairo2-dev libpango1.0-dev libjpeg-dev libimagequant-dev fonts-noto-color-emoji fonts-dejavu-core  # drawing the art
  libvorbis-dev libogg-dev                          # OGG encoding of sounds
  festival festvox-us-slt-hts rubberband-cli lame   # spoken praise lines (voice, melody), MP3 encoding
  festvox-italp16k espeak-ng                        # the praise lines in Italian; German, Spanish, French, Portuguese
  libpixman-1-dev libpng-dev                        # the software renderer and screenshots
  libgtest-dev libgmock-dev libbenchmark-dev xvfb   # tests and benchmarks (xvfb: the desktop start)
  dpkg-dev                                          # the Debian package (cpack) and source packages
  emscripten libstb-dev python3                     # the browser build
  brotli gzip                                       # the site's precompressed copies
  chromium nodejs                                   # the browser tests
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm comes with some nodejs builds and as its own package with Debian's.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
