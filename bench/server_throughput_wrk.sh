#!/usr/bin/env bash
# skyperch-server under Debian's wrk on loopback: top-100 reads of a one-row board, score
# uploads of one player, and a small static file, each for a few seconds over 64 keep-alive
# connections. Prints requests per second and the server's own CPU time per request, split
# into user and kernel time (from /proc, so the load generator's CPU does not count).
#   bench/server_throughput_wrk.sh [SERVER_BINARY] [SECONDS]
set -euo pipefail

server=${1:-build/release/bin/skyperch-server}
seconds=${2:-10}
connections=64
threads=4
command -v wrk >/dev/null || { echo "wrk is not installed (tools/install-deps.sh adds it)" >&2; exit 1; }

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/files" "$work/data"
head -c 1024 /dev/zero | tr '\0' 'a' > "$work/files/small.txt"
"$server" --port 0 --data-dir "$work/data" --files "$work/files" > "$work/out" 2> "$work/err" &
pid=$!
for _ in $(seq 100); do grep -q listening "$work/out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/.*:\([0-9]*\)$/\1/p' "$work/out" | head -1)
base="http://127.0.0.1:$port"

user=$(curl -s -X POST "$base/mini/register" -H 'Content-Type: application/json' \
  -d '{"source":"bench","source_id":"wrk","game":"Skyperch20220928"}' | sed -n 's/.*"user_id":"\([0-9]*\)".*/\1/p')
board='"game":"Skyperch20220928","season":"01","check_point":"Default"'
curl -s -X POST "$base/mini/rank/upload_game_data" -H 'Content-Type: application/json' \
  -d "{\"user_id\":\"$user\",$board,\"check_point_score\":1}" > /dev/null

post_script() {
  cat > "$work/$1.lua" <<EOF
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '$2'
EOF
}
post_script top "{\"user_id\":\"$user\",$board,\"start_num\":0,\"end_num\":100,\"rank_type\":4}"
post_script same "{\"user_id\":\"$user\",$board,\"check_point_score\":1}"
# Each upload a new best, so every one is a write.
cat > "$work/upload.lua" <<EOF
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
local n = 1
request = function()
  n = n + 1
  return wrk.format(nil, "/mini/rank/upload_game_data", nil,
    '{"user_id":"$user",$board,"check_point_score":' .. (n + math.random(0, 9) * 1000000000) .. '}')
end
EOF

# User and kernel ticks of the server process (all its threads).
cpu_ticks() { awk '{print $14, $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)

run() {
  local name=$1 path=$2 script=${3:-}
  local user0 sys0 user1 sys1 out requests rate
  read -r user0 sys0 < <(cpu_ticks)
  if [ -n "$script" ]; then
    out=$(wrk -t$threads -c$connections -d"${seconds}s" -s "$work/$script.lua" "$base$path")
  else
    out=$(wrk -t$threads -c$connections -d"${seconds}s" "$base$path")
  fi
  read -r user1 sys1 < <(cpu_ticks)
  requests=$(echo "$out" | sed -n 's/^ *\([0-9]*\) requests in.*/\1/p')
  rate=$(echo "$out" | sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p')
  awk -v n="$name" -v r="$rate" -v q="$requests" -v u=$((user1 - user0)) -v k=$((sys1 - sys0)) -v hz="$hz" \
    'BEGIN { printf "%-26s %10.0f req/s   %6.1f us server CPU per request (user %5.1f, kernel %5.1f)\n",
             n, r, (u + k) / hz / q * 1e6, u / hz / q * 1e6, k / hz / q * 1e6 }'
  if echo "$out" | grep -q "Non-2xx"; then echo "$out" | grep "Non-2xx" >&2; fi
}

echo "wrk: $connections connections, $threads threads, ${seconds}s each, server $server"
run "top-100 (one-row board)" /mini/rank/get_rank top
run "uploads (same score)" /mini/rank/upload_game_data same
run "uploads (each a new best)" /mini/rank/upload_game_data upload
run "static file (1 KiB)" /small.txt
