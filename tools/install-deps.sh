#!/usr/bin/env bash
# Installs the Debian packages Skyperch builds and runs with, only those missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libgl-dev libegl-dev libgl1-mesa-dri
  libsqlite3-dev libpq-dev postgresql-15 nlohmann-json3-dev libcurl4-openssl-dev libssl-dev ca-certificates
  libcpp-httplib-dev libpng-dev libzip-dev libfontconfig-dev fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps sqlite3
  dpkg-dev file appstream desktop-file-utils
  emscripten tcl chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
