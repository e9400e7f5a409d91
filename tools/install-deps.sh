#!/usr/bin/env bash
# Installs the Debian packages Skyperch needs, only those missing, one list per purpose:
#   tools/install-deps.sh run    build and run the game and its local server (tools/run.sh)
#   tools/install-deps.sh web    that, and the browser build (tools/web.sh)
#   tools/install-deps.sh test   all of it, with the tests, benchmarks and package checks (tools/test.sh)
# Without an argument it installs everything (as test).
set -euo pipefail

# Building the game and its local server, and running them.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libgl-dev libegl-dev libgl1-mesa-dri
  libsqlite3-dev libpq-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev ca-certificates
  libcpp-httplib-dev libpng-dev libzip-dev libfontconfig-dev fonts-wqy-microhei
  libboost-dev libboost-system-dev
)

# The tests and benchmarks: a virtual display and its drivers, a PostgreSQL server for the
# shared store's tests (its binaries start throwaway clusters), SQLite's shell.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps sqlite3 postgresql-15 slowhttptest wrk
)

# The Debian packages and their checks: man pages from --help, lintian, the unit's rating.
PACKAGE_PACKAGES=(
  dpkg-dev fakeroot file help2man lintian systemd appstream desktop-file-utils
)

# The browser build and its tests: the compiler, what builds the libraries from Debian's
# source packages (tools/web.sh), a browser and npm for the test driver.
WEB_PACKAGES=(
  emscripten tcl dpkg-dev chromium
)
# A Node.js from elsewhere brings its own npm, which Debian's package would conflict with.
if ! command -v npm >/dev/null 2>&1; then WEB_PACKAGES+=(nodejs npm); fi

purpose="${1:-test}"
case "$purpose" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  web) PACKAGES=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${WEB_PACKAGES[@]}") ;;
  *)
    echo "install-deps.sh: unknown purpose '$purpose' (run, web or test)" >&2
    exit 2
    ;;
esac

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
