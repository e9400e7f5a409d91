#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. The local
# services start in the background first when they are built and not already running.
# Arguments go to the game: tools/run.sh --headless --seconds 600 --report -
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc 2>/dev/null || echo 2)"

# --web: the browser game. Builds it (tools/web.sh), then runs skyperch-server in the
# foreground serving it under /play/ beside the online services; more arguments go to the
# server (--host ADDR to reach it from a phone on the same network, --port N).
if [ "${1:-}" = "--web" ]; then
  shift
  bash tools/web.sh >&2
  bash tools/configure.sh release >&2
  cmake --build --preset release -j "$jobs" --target skyperch-server >&2
  host=127.0.0.1 port=18080
  args=("$@")
  for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
      --host) host="${args[i + 1]:-$host}" ;;
      --port) port="${args[i + 1]:-$port}" ;;
    esac
  done
  data="${XDG_DATA_HOME:-$HOME/.local/share}/skyperch-server"
  mkdir -p "$data"
  echo "Open http://$host:$port/play/ in a browser" >&2
  exec build/release/bin/skyperch-server --data-dir "$data" --web build/web "$@"
fi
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
