#!/usr/bin/env bash
# F11 in kov's window on an X server without a window manager (Xvfb alone): the window
# covers the display, and a second F11 gives it back its place and size.
# Usage: fullscreen.sh KOV. Exit 77 when the X tools are missing.
set -u
for tool in xvfb-run Xvfb xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
if [ -z "${KOV_FULLSCREEN_DISPLAY:-}" ]; then
  exec env KOV_FULLSCREEN_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
KOV_BIN=$(readlink -f "$1")
WORK=$(mktemp -d)
(cd "$WORK" && exec env -u KOV KOV_SCREEN=window "$KOV_BIN" -s3) >/dev/null 2>&1 &
KOV_PID=$!
trap 'kill $KOV_PID 2>/dev/null; rm -rf "$WORK"' EXIT
failed=0
geometry() { xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}'; }
# Waits up to 5 s for the window to stand at "X Y W H".
wait_geometry() {
  for _ in $(seq 1 50); do [ "$(geometry)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}
check() { if "${@:2}"; then echo "ok - $1"; else echo "FAILED - $1 (now $(geometry))"; failed=1; fi; }

WIN=""
for _ in $(seq 1 300); do
  WIN=$(xdotool search --onlyvisible --name '^kov$' 2>/dev/null | head -n 1)
  [ -n "$WIN" ] && break
  sleep 0.1
done
[ -n "$WIN" ] || { echo "FAILED - no window"; exit 1; }
sleep 1
before=$(geometry)
echo "window at $before"
xdotool key --window "$WIN" F11
check "F11 covers the display" wait_geometry "0 0 1280 1024"
xdotool key --window "$WIN" F11
check "a second F11 gives the window back" wait_geometry "$before"
kill -0 "$KOV_PID" 2>/dev/null || { echo "FAILED - kov ended"; failed=1; }
exit $failed
