#!/usr/bin/env bash
# How often a running kov wakes and how much CPU it takes, beside tty-clock: for S seconds
# (default 30) each of these runs at once: kov's graphic layout and numbers-only layout in
# tmux panes of 80 x 25, `tty-clock -s` in a third, and kov's two layouts in windows of
# 640 x 400 on an X server of their own (Xvfb, no window manager). Prints, for each,
# voluntary_ctxt_switches a second (/proc/PID/status; of the main thread in a window) and
# the CPU share of one core (utime + stime from /proc/PID/stat).
# Usage: pacing.sh KOV [SECONDS]
set -eu
KOV_BIN=$(readlink -f "$1")
S=${2:-30}
SOCK="kov-pacing-$$"
WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  for p in ${WINDOW_PIDS:-}; do kill "$p" 2>/dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
n=$((100 + $$ % 800))
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
sleep 1
tmux -L "$SOCK" -f /dev/null new-session -d -s a -x 80 -y 25 "cd $WORK && exec env KOV_SCREEN=terminal $KOV_BIN -s3"
tmux -L "$SOCK" new-session -d -s b -x 80 -y 25 "cd $WORK && exec env KOV_SCREEN=terminal $KOV_BIN -n"
tmux -L "$SOCK" new-session -d -s c -x 80 -y 25 "exec tty-clock -s"
WINDOW_PIDS=""
for args in -s3 -n; do
  (cd "$WORK" && exec env DISPLAY=":$n" KOV_SCREEN=window "$KOV_BIN" $args) >/dev/null 2>&1 &
  WINDOW_PIDS="$WINDOW_PIDS $!"
done
sleep 3
names=("terminal, graphic" "terminal, -n" "tty-clock -s" "window, graphic" "window, -n")
pids=()
for s in a b c; do pids+=("$(tmux -L "$SOCK" list-panes -t "$s" -F '#{pane_pid}')"); done
for p in $WINDOW_PIDS; do pids+=("$p"); done
wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/task/$1/status"; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
w0=(); t0=()
for p in "${pids[@]}"; do w0+=("$(wakes "$p")"); t0+=("$(ticks "$p")"); done
s0=$(date +%s.%N)
sleep "$S"
s1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
for i in "${!pids[@]}"; do
  p=${pids[$i]}
  awk -v name="${names[$i]}" -v w=$(( $(wakes "$p") - w0[i] )) -v t=$(( $(ticks "$p") - t0[i] )) -v hz="$hz" \
      -v s0="$s0" -v s1="$s1" 'BEGIN { d = s1 - s0
        printf "%-18s %5.2f wake-ups/s  %5.3f %% CPU (%d ticks in %.1f s)\n", name, w / d, 100 * t / hz / d, t, d }'
done
