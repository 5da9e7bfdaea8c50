#!/usr/bin/env bash
# The browser view under load: kov alone (no terminal, no display) with N viewers for S
# seconds; prints kov's CPU share of one core and the bytes a second each viewer got.
# Usage: web_viewers.sh KOV [VIEWERS=16] [SECONDS=60]
set -eu
KOV_BIN=$(readlink -f "$1")
N=${2:-16}
S=${3:-60}
WORK=$(mktemp -d)
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export KOV_SERVE_TOKEN=bench-bench-bench
(cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN "$KOV_BIN" "--serve=127.0.0.1:$PORT" </dev/null 2>"$WORK/err") &
KOV=$!
sleep 3
pids=()
for i in $(seq 1 "$N"); do
  curl -s -N "http://127.0.0.1:$PORT/events?token=$KOV_SERVE_TOKEN&stream=v$i" >"$WORK/v$i" &
  pids+=($!)
done
# As a page does: every 2 s each viewer says that it still reads its stream.
(while :; do
  for i in $(seq 1 "$N"); do curl -s "http://127.0.0.1:$PORT/alive?token=$KOV_SERVE_TOKEN&stream=v$i" >/dev/null; done
  sleep 2
done) &
pids+=($!)
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$KOV/stat"; }
t0=$(ticks); b0=$(cat "$WORK"/v* | wc -c); s0=$(date +%s.%N)
sleep "$S"
t1=$(ticks); b1=$(cat "$WORK"/v* | wc -c); s1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
kill "${pids[@]}" 2>/dev/null || true
kill -TERM "$KOV"; wait "$KOV"; status=$?
awk -v t=$((t1 - t0)) -v hz="$hz" -v b=$((b1 - b0)) -v n="$N" -v s0="$s0" -v s1="$s1" -v st="$status" 'BEGIN {
  d = s1 - s0
  printf "%d viewers for %.1f s: kov %.2f %% of one core, %.0f bytes/s to each viewer, status %d after SIGTERM\n",
         n, d, 100 * t / hz / d, b / n / d, st }'
rm -rf "$WORK"
