#!/usr/bin/env bash
# The browser view with nobody watching: kov in a terminal (tmux) with --serve and without,
# side by side for S seconds after the address notice has gone, and kov alone (--serve, no
# terminal); prints each one's CPU time: utime + stime from /proc/PID/stat (in clock
# ticks, coarse for a process this quiet) and the time on the CPU of all its threads from
# /proc/PID/task/*/schedstat (in nanoseconds), and the ratio of --serve to without.
# Usage: web_idle.sh KOV [SECONDS=60]
set -eu
KOV_BIN=$(readlink -f "$1")
S=${2:-60}
WORK=$(mktemp -d)
A="kovidle-a-$$"
B="kovidle-b-$$"
ALONE=""
# A tmux server of our own: nothing else run on the machine meanwhile touches its sessions.
tmux() { command tmux -L "kovidle$$" "$@"; }
cleanup() {
  tmux kill-server 2>/dev/null || true
  [ -n "$ALONE" ] && kill "$ALONE" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
P1=$(port)
P2=$(port)
export KOV_SERVE_TOKEN=idle-idle-idle-idle
tmux new-session -d -s "$A" -x 80 -y 25 "cd '$WORK' && env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN -u KOV '$KOV_BIN' -s3 2>'$WORK/a.err'"
tmux new-session -d -s "$B" -x 80 -y 25 "cd '$WORK' && env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN -u KOV '$KOV_BIN' -s3 --serve=$P1 2>'$WORK/b.err'"
(cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN -u KOV "$KOV_BIN" -s3 "--serve=$P2" </dev/null 2>/dev/null) &
ALONE=$!
sleep 12
plain=$(tmux list-panes -t "$A" -F '#{pane_pid}')
served=$(tmux list-panes -t "$B" -F '#{pane_pid}')
# The kov under each pane's shell.
plain=$(pgrep -P "$plain" -n || echo "$plain")
served=$(pgrep -P "$served" -n || echo "$served")
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ns() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { print n }'; }
a0=$(ticks "$plain"); b0=$(ticks "$served"); c0=$(ticks "$ALONE")
na0=$(ns "$plain"); nb0=$(ns "$served"); nc0=$(ns "$ALONE"); s0=$(date +%s.%N)
sleep "$S"
a1=$(ticks "$plain"); b1=$(ticks "$served"); c1=$(ticks "$ALONE")
na1=$(ns "$plain"); nb1=$(ns "$served"); nc1=$(ns "$ALONE"); s1=$(date +%s.%N)
awk -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v c=$((c1 - c0)) -v na=$((na1 - na0)) -v nb=$((nb1 - nb0)) -v nc=$((nc1 - nc0)) \
    -v s0="$s0" -v s1="$s1" 'BEGIN {
  d = s1 - s0
  printf "%.0f s, nobody watching, CPU time (schedstat) and ticks (stat):\n", d
  printf "  kov in a terminal            %8.2f ms  %.4f %% of one core  %d ticks\n", na / 1e6, 100 * na / 1e9 / d, a
  printf "  kov --serve in a terminal    %8.2f ms  %.4f %% of one core  %d ticks\n", nb / 1e6, 100 * nb / 1e9 / d, b
  printf "  kov --serve alone            %8.2f ms  %.4f %% of one core  %d ticks\n", nc / 1e6, 100 * nc / 1e9 / d, c
  printf "  --serve / without, in a terminal: %.2f\n", (na > 0 ? nb / na : 0) }'
