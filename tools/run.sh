#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. The local
# services start in the background first when they are built and not already running.
# Arguments go to the game: tools/run.sh --headless --seconds 600 --report -
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc 2>/dev/null || echo 2)"
bash tools/install-deps.sh >&2
bash tools/configure.sh release
cmake --build --preset release -j "$jobs" --target skyperch >&2
if cmake --build --preset release -j "$jobs" --target skyperch-server >/dev/null 2>&1; then
  server=build/release/bin/skyperch-server
  if [ -x "$server" ] && ! pgrep -x skyperch-server >/dev/null 2>&1; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/skyperch-server"
    mkdir -p "$data"
    nohup "$server" --data-dir "$data" >"$data/server.log" 2>&1 &
  fi
fi
exec build/release/bin/skyperch "$@"
