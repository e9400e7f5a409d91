#!/usr/bin/env bash
# The memory skyperch-server holds for idle kept-alive connections: opens N connections (10,000
# by default), makes one request on each and keeps them open, then prints the server's
# resident memory before and with them.
#   bench/server_throughput_idle.sh [SERVER_BINARY] [CONNECTIONS]
set -euo pipefail

server=${1:-build/release/bin/skyperch-server}
count=${2:-10000}
ulimit -n "$(ulimit -Hn)"

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --port 0 --data-dir "$work/data" > "$work/out" 2> /dev/null &
pid=$!
for _ in $(seq 400); do grep -q listening "$work/out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/.*:\([0-9]*\)$/\1/p' "$work/out" | head -1)

python3 - "$port" "$count" "$pid" <<'EOF'
import socket, sys, time
port, count, pid = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def rss_kib():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
request = b"GET /tool/random/nick_name HTTP/1.1\r\nHost: x\r\n\r\n"
before = rss_kib()
held = []
began = time.monotonic()
for i in range(count):
    # Spread over loopback addresses: one address may hold only 4,096 connections.
    s = socket.create_connection(("127.0.0.1", port), source_address=(f"127.0.0.{2 + i // 4000}", 0))
    s.sendall(request)
    held.append(s)
answered = 0
for s in held:
    if s.recv(4096).startswith(b"HTTP/1.1 200"):
        answered += 1
took = time.monotonic() - began
with_them = rss_kib()
# Still open: the server keeps an idle connection 5 s.
print(f"{answered} of {count} idle keep-alive connections in {took:.1f} s: server RSS {before / 1024:.1f} MiB before, "
      f"{with_them / 1024:.1f} MiB with them ({(with_them - before) / count:.1f} KiB each)")
EOF
