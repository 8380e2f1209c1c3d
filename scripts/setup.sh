#!/bin/sh
# Installs every Debian package the build, the tests and the asset build need.
# Packages already present are left alone; nothing is installed by hand.
set -e
PKGS="build-essential cmake pkg-config libsdl2-dev libpng-dev libjpeg-dev libvorbis-dev libogg-dev
zlib1g-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xdotool openbox x11-xkb-utils x11-utils desktop-file-utils appstream man-db
libcairo2-dev fonts-dejavu-core libfluidsynth-dev fluid-soundfont-gm libebur128-dev
dpkg-dev lintian file ffmpeg clang-format"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "missing packages; run as root: apt-get install -y$missing" >&2
  exit 1
fi
echo "installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
