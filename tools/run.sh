#!/usr/bin/env bash
# Installs what the game and its local server need, builds them (release preset) and starts
# the game. When nothing answers on the local server's port yet, skyperch-server starts in
# the background first and is stopped again when the game exits; a server this command did
# not start is used and left alone. Arguments go to the game:
#   tools/run.sh --headless --seconds 600 --report -
# Environment:
#   SKYPERCH_PORT=N    the local server's port (default 18080; another port is handed to the
#                      game as --server http://127.0.0.1:N)
#   SKYPERCH_BUILD=DIR run the programs already built in DIR/bin: no install, no build
# The server keeps its store, its log (server.log, the previous one as server.log.1) and the
# pid file of the server started here (server.pid) in $XDG_DATA_HOME/skyperch-server.
set -euo pipefail
cd "$(dirname "$0")/.."

# --web: the browser game. Builds it (tools/web.sh), then runs skyperch-server in the
# foreground serving it under /play/ beside the online services; more arguments go to the
# server (--host ADDR to reach it from a phone on the same network, --port N).
if [ "${1:-}" = "--web" ]; then
  shift
  bash tools/install-deps.sh web >&2
  bash tools/web.sh >&2
  bash tools/configure.sh release >&2
  cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target skyperch-server >&2
  host=127.0.0.1 web_port=18080
  args=("$@")
  for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
      --host) host="${args[i + 1]:-$host}" ;;
      --port) web_port="${args[i + 1]:-$web_port}" ;;
    esac
  done
  data="${XDG_DATA_HOME:-$HOME/.local/share}/skyperch-server"
  mkdir -p "$data"
  case "$host" in *:*) shown="[$host]" ;; *) shown="$host" ;; esac
  echo "Open http://$shown:$web_port/play/ in a browser" >&2
  exec build/release/bin/skyperch-server --data-dir "$data" --web build/web "$@"
fi

port="${SKYPERCH_PORT:-18080}"
if [ -n "${SKYPERCH_BUILD:-}" ]; then
  bin="$SKYPERCH_BUILD/bin"
else
  bash tools/install-deps.sh run >&2
  # Without the test libraries the tree is configured without the tests (tools/test.sh
  # installs them and turns the tests back on).
  options=()
  for lib in libgtest-dev:SKYPERCH_TESTS libbenchmark-dev:SKYPERCH_BENCH; do
    if ! dpkg-query -W -f='${Status}' "${lib%%:*}" 2>/dev/null | grep -q "install ok installed"; then
      options+=("-D${lib#*:}=OFF")
    fi
  done
  bash tools/configure.sh release "${options[@]}"
  cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target skyperch skyperch-server >&2
  bin=build/release/bin
fi

# No local server for a game that names its own, or only prints its help or version.
want_server=1
for arg in "$@"; do
  case "$arg" in --server | --help | -h | --version) want_server=0 ;; esac
done
game_args=("$@")
if [ "$want_server" = 1 ] && [ "$port" != 18080 ]; then game_args+=(--server "http://127.0.0.1:$port"); fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/skyperch-server"
pidfile="$data/server.pid"

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

# The server an earlier run of this command started, still running on this port: its pid.
our_server() {
  local pid p
  [ -f "$pidfile" ] || return 1
  read -r pid p <"$pidfile" || return 1
  [ "$p" = "$port" ] && kill -0 "$pid" 2>/dev/null || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = skyperch-server ] || return 1
  echo "$pid"
}

owned=0

stop_server() {
  [ "$owned" = 1 ] || return 0
  flock -x 8
  # Another run of this command still playing keeps its server.
  flock -xn 9 || return 0
  local pid
  # The one started by this run may not have reached its own name yet.
  pid="$(our_server)" || pid="${started:-}"
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = skyperch-server ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -f "$pidfile"
  echo "run.sh: stopped skyperch-server on 127.0.0.1:$port" >&2
}
# Traps go in before a server can start: a TERM between its start and the game's would
# otherwise end this script with the server left behind.
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

if [ "$want_server" = 1 ] && [ -x "$bin/skyperch-server" ]; then
  mkdir -p "$data"
  # Every run of this command that uses the server holds users.lock shared; the last one out
  # stops it. Deciding to start, use or stop a server happens under run.lock, so two runs
  # started together start one server, and none stops a server another has just taken on.
  exec 8>>"$data/run.lock" 9>>"$data/users.lock"
  flock -x 8
  if our_server >/dev/null && answers; then
    owned=1
  elif answers; then
    echo "run.sh: using the server already answering on 127.0.0.1:$port" >&2
  else
    log="$data/server.log"
    if [ -f "$log" ] && [ "$(stat -c %s "$log")" -gt 1048576 ]; then mv -f "$log" "$log.1"; fi
    # A session of its own: a Ctrl-C in the terminal reaches the game, and this script
    # stops the server.
    # The locks stay with the runs of this command, never with the server.
    setsid "$bin/skyperch-server" --port "$port" --data-dir "$data" >>"$log" 2>&1 </dev/null 8>&- 9>&- &
    pid=$!
    started=$pid
    # Owned from the start, so a signal while it comes up still stops it.
    echo "$pid $port" >"$pidfile"
    owned=1
    for _ in $(seq 100); do
      answers && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if answers; then
      echo "run.sh: started skyperch-server on 127.0.0.1:$port (log: $log)" >&2
    else
      echo "run.sh: skyperch-server did not start (see $log); the game runs without it" >&2
      kill "$pid" 2>/dev/null || true
      rm -f "$pidfile"
      owned=0
      started=
    fi
  fi
  flock -s 9
  flock -u 8
fi

# The game runs as a child so the server is stopped however it ends; a signal to this
# script ends the game first.
"$bin/skyperch" "${game_args[@]}" 8>&- 9>&- &
game=$!
trap 'kill -TERM "$game" 2>/dev/null || true' INT TERM HUP
status=0
while :; do
  wait "$game" && status=0 || status=$?
  kill -0 "$game" 2>/dev/null || break
done
exit "$status"
