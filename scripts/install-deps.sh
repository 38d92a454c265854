#!/usr/bin/env bash
# Installs the Debian packages Deepshot needs to build, generate its content,
# run and test. Skips what is present; says what it installs. Idempotent.
# `--packaging` adds what `make deb` and its fresh-root check need.
set -euo pipefail

PACKAGES=(
  build-essential make cmake pkg-config git ca-certificates
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbox2d-dev rapidjson-dev libpugixml-dev libsqlite3-dev nettle-dev
  libcairo2-dev libvorbis-dev libmp3lame-dev libmpg123-dev zlib1g-dev libpng-dev
  libjpeg-dev libfreetype-dev
  fonts-liberation fonts-droid-fallback optipng
  libgl1-mesa-dri libegl-mesa0 libgles-dev libegl-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-format faketime
  default-jdk-headless
  desktop-file-utils appstream man-db
)
# The Debian package's build, its checks and the fresh Debian root it is tried in.
if [ "${1:-}" = "--packaging" ]; then
  PACKAGES+=(dpkg-dev debhelper fakeroot lintian debootstrap)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; fi
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp /tmp/install-deps.XXXXXX.log)
if ! { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "install-deps: apt-get failed; full log in $log" >&2
  exit 1
fi
rm -f "$log"
echo "install-deps: done"
