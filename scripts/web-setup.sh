#!/bin/sh
# Everything the browser build needs, from Debian alone: the compiler
# (emscripten), the browser and its driver for the browser tests, and the
# source packages of the six libraries the game links, built for wasm once
# into a cache under the web build folder.
#
#   scripts/web-setup.sh WEB_BUILD_DIR
#
# The libraries are compiled from Debian's own source packages with their own
# build scripts, never from emscripten's downloadable ports (which are not
# reachable here and would be other code than the desktop links).
set -e
WEB=${1:-build-web}
mkdir -p "$WEB"
WEB=$(cd "$WEB" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)

# ---- packages --------------------------------------------------------------
PKGS="emscripten chromium chromium-driver python3-selenium python3-pil dpkg-dev cmake make"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ "$(id -u)" = 0 ]; then SUDO=""; elif command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else SUDO="none"; fi
if [ -n "$missing" ]; then
  if [ "$SUDO" = none ]; then
    echo "missing packages; run as root: apt-get install -y$missing" >&2
    exit 1
  fi
  echo "installing:$missing"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi

# ---- the libraries ---------------------------------------------------------
# Each is built once; a stamp per library marks it done. WEB_LIBS_JOBS sets
# the build's parallelism (default: the machine's cores).
SRC="$WEB/src"
PREFIX="$WEB/sysroot"
STAMPS="$WEB/stamps"
JOBS=${WEB_LIBS_JOBS:-$(nproc)}
mkdir -p "$SRC" "$PREFIX/lib" "$PREFIX/include" "$STAMPS"
# emscripten's tools are node scripts that need Debian's node modules, which a
# node other than Debian's own does not look for.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

LIBS="zlib libpng1.6 libjpeg-turbo libogg libvorbis libsdl2"
need=""
for l in $LIBS; do [ -f "$STAMPS/$l" ] || need="$need $l"; done
[ -z "$need" ] && exit 0

# A source entry beside every Debian binary entry the machine already has,
# so that `apt-get source` fetches the very versions its packages come from.
add_source_entries() {
  out=/etc/apt/sources.list.d/lun-tavo-web-src.sources
  [ -f "$out" ] && return 0
  [ "$SUDO" = none ] && { echo "no deb-src entry and no root to add one" >&2; exit 1; }
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas of Debian's archive: the same URIs, suites and keys as deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian/ && /Types:[^\n]*deb/ && !/Types:[^\n]*deb-src/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"$tmp.list"
  fi
  if [ -s "$tmp" ]; then $SUDO cp "$tmp" "$out"; fi
  if [ -s "$tmp.list" ]; then $SUDO cp "$tmp.list" /etc/apt/sources.list.d/lun-tavo-web-src.list; fi
  rm -f "$tmp" "$tmp.list"
  $SUDO apt-get update -qq
}

fetch_source() {  # $1: source package; unpacks into $SRC/$1
  [ -d "$SRC/$1" ] && return 0
  if ! apt-get source --print-uris -qq "$1" >/dev/null 2>&1 ||
     [ -z "$(apt-get source --print-uris -qq "$1" 2>/dev/null)" ]; then
    add_source_entries
  fi
  rm -rf "$SRC/dl-$1" && mkdir -p "$SRC/dl-$1"
  (cd "$SRC/dl-$1" && apt-get source -qq "$1" >/dev/null)
  dir=$(find "$SRC/dl-$1" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  mv "$dir" "$SRC/$1"
  rm -rf "$SRC/dl-$1"
}

cmake_lib() {  # $1: package, then its CMake options
  pkg=$1
  shift
  rm -rf "$SRC/$pkg-build"
  emcmake cmake -S "$SRC/$pkg" -B "$SRC/$pkg-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$SRC/$pkg-build.log" 2>&1 ||
    { tail -n 30 "$SRC/$pkg-build.log" >&2; exit 1; }
  cmake --build "$SRC/$pkg-build" -j "$JOBS" >>"$SRC/$pkg-build.log" 2>&1 &&
    cmake --install "$SRC/$pkg-build" >>"$SRC/$pkg-build.log" 2>&1 ||
    { tail -n 30 "$SRC/$pkg-build.log" >&2; exit 1; }
}

# zlib's own configure script (Debian's source drops the files its CMake
# build names for Windows).
configure_zlib() {
  (cd "$SRC/zlib" && emconfigure ./configure --static --prefix="$PREFIX" >"$SRC/zlib-build.log" 2>&1 &&
    emmake make -j "$JOBS" libz.a >>"$SRC/zlib-build.log" 2>&1 &&
    emmake make install >>"$SRC/zlib-build.log" 2>&1) ||
    { tail -n 30 "$SRC/zlib-build.log" >&2; exit 1; }
}

configure_lib() {  # $1: package, then its configure options
  pkg=$1
  shift
  (cd "$SRC/$pkg" && emconfigure ./configure --host=wasm32-unknown-none --prefix="$PREFIX" \
      --disable-shared --enable-static "$@" >"$SRC/$pkg-build.log" 2>&1 &&
    emmake make -j "$JOBS" >>"$SRC/$pkg-build.log" 2>&1 &&
    emmake make install >>"$SRC/$pkg-build.log" 2>&1) ||
    { tail -n 30 "$SRC/$pkg-build.log" >&2; exit 1; }
}

build_lib() {
  case $1 in
    zlib) configure_zlib ;;
    libpng1.6) cmake_lib libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" ;;
    # CMake cannot read type sizes out of a wasm test program: they are given.
    libjpeg-turbo) cmake_lib libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 \
        -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" ;;
    # Their CMake files read type sizes out of test programs, which wasm hides;
    # autoconf's cross-compiling checks find them at compile time.
    libogg) configure_lib libogg ;;
    libvorbis) configure_lib libvorbis --disable-docs --disable-examples --disable-oggtest \
        --with-ogg="$PREFIX" ;;
    # No threads: the audio callback runs on the page's own thread, between
    # frames, as the browser asks for samples.
    libsdl2) cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF ;;
  esac
}

for l in $need; do
  echo "web libraries: $l"
  fetch_source "$l"
  build_lib "$l"
  touch "$STAMPS/$l"
done
# zlib's install names its static library libz.a on every platform; the
# sysroot keeps only static libraries.
rm -f "$PREFIX"/lib/*.so* 2>/dev/null || true
echo "web libraries ready in $PREFIX"
