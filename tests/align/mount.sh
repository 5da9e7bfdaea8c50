#!/usr/bin/env bash
# The whole loop with a mount, without hardware: indiserver on a port of its own with
# Debian's telescope simulator and the tests' sky camera (frames of the synthetic sky at the
# telescope's pointing, the polar axis off by a planted error). kov takes a frame, turns the
# RA axis through the telescope, takes the next, measures, and turns the telescope back.
# Then the telescope parked: refused with the reason, no frame after the first.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
kov="$1"
camera="$2"
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }; rm -rf "$work"' EXIT
# The drivers keep their settings in ~/.indi: in the test's own folder.
export HOME="$work"
export KOV_SKY_ERROR="12.5,-7.25"
. "$(dirname "${BASH_SOURCE[0]}")/../support/indi_server.sh"
start_indiserver "$work/server.txt" indi_simulator_telescope "$camera"
server=$SERVER
port=$PORT
mount="indi:127.0.0.1:$port/Telescope Simulator"
prop() { indi_getprop -p "$port" -t 5 -1 "Telescope Simulator.$1"; }

status=0
"$kov" --align --once --json --camera="indi:127.0.0.1:$port/Sky Camera" --exposure=0.5 --camera-scale=20 \
  --mount="$mount" --ra-turn=-30 >"$work/out.json" 2>"$work/err.txt" || status=$?
cat "$work/out.json" "$work/err.txt"
fail() { echo "FAIL: $*"; grep -i "frame\|sky" "$work/server.txt" | tail -5; exit 1; }
[ "$status" -eq 0 ] || fail "status $status, expected 0"
python3 - "$work/out.json" <<'PY' || fail "the read-out"
import json, sys
r = json.load(open(sys.argv[1]))
frames = r["frames"]
assert len(frames) == 2 and all(f["solved"] for f in frames), frames
# The frames carry the mount's place; the second one 30 degrees to the west.
turn = (frames[1]["mountRaDeg"] - frames[0]["mountRaDeg"] + 540) % 360 - 180
assert abs(turn + 30) < 0.1, turn
assert abs(frames[1]["mountDecDeg"] - frames[0]["mountDecDeg"]) < 0.01
# The planted error found.
assert abs(r["altitudeErrorArcmin"] - 12.5) < 0.1 and abs(r["azimuthErrorArcmin"] + 7.25) < 0.1, r
PY
# Back where it began.
start=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['frames'][0]['mountRaDeg'])" "$work/out.json")
ra=$(prop EQUATORIAL_EOD_COORD.RA | sed 's/.*=//')
python3 -c "import sys; d=(float(sys.argv[1])*15-float(sys.argv[2])+540)%360-180; sys.exit(abs(d)>0.1)" "$ra" "$start" ||
  fail "the mount is at RA ${ra} h, it began at ${start} deg"
echo "PASS: measured with the mount turning itself, and turned back"

# On the screen (in tmux, as a user at a terminal): Return takes the first position, the
# mount turns and the second follows by itself; Esc asks, Y sends the mount back.
if command -v tmux >/dev/null; then
  sock="kov-mount-$$"
  trap '[ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }; tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
  begin=$(prop EQUATORIAL_EOD_COORD.RA | sed 's/.*=//')
  cat >"$work/screen.sh" <<SH
#!/usr/bin/env bash
KOV_SCREEN=terminal LC_ALL=C.UTF-8 "$kov" --lang=en --align --camera="indi:127.0.0.1:$port/Sky Camera" \
  --exposure=0.5 --camera-scale=20 --mount="$mount" --ra-turn=-30 2>"$work/screen-err.txt"
echo "kov ended: \$?" >"$work/screen-status"
sleep 600
SH
  chmod +x "$work/screen.sh"
  tmux -L "$sock" -f /dev/null new-session -d -s k -x 100 -y 30 "$work/screen.sh"
  pane() { tmux -L "$sock" capture-pane -p -t k; }
  waitFor() {  # text, seconds
    for _ in $(seq $(($2 * 10))); do pane | grep -qF -- "$1" && return 0; sleep 0.1; done
    pane; fail "the screen never showed '$1'"
  }
  waitFor "solved in" 30
  tmux -L "$sock" send-keys -t k Enter
  waitFor "new frames update the arrows" 60  # the turn done and the second position taken
  waitFor "lower" 10
  tmux -L "$sock" send-keys -t k Escape
  waitFor "(Y/N)" 10
  tmux -L "$sock" send-keys -t k y
  for _ in $(seq 600); do [ -s "$work/screen-status" ] && break; sleep 0.1; done
  grep -q "kov ended: 0" "$work/screen-status" 2>/dev/null || fail "the screen did not end after the mount went back"
  ra=$(prop EQUATORIAL_EOD_COORD.RA | sed 's/.*=//')
  python3 -c "import sys; d=(float(sys.argv[1])-float(sys.argv[2]))*15; d=(d+540)%360-180; sys.exit(abs(d)>0.1)" "$ra" "$begin" ||
    fail "after the screen the mount is at RA ${ra} h, it began at ${begin} h"
  echo "PASS: on the screen the mount turned, and went back when asked"
fi

# Parked where it stands: refused with the reason before any frame is taken.
indi_setprop -p "$port" "Telescope Simulator.TELESCOPE_PARK_OPTION.PARK_CURRENT=On"
indi_setprop -p "$port" "Telescope Simulator.TELESCOPE_PARK.PARK=On"
for _ in $(seq 100); do
  [ "$(prop TELESCOPE_PARK.PARK)" = "Telescope Simulator.TELESCOPE_PARK.PARK=On" ] && break
  sleep 0.1
done
status=0
"$kov" --align --once --json --camera="indi:127.0.0.1:$port/Sky Camera" --exposure=0.5 --camera-scale=20 \
  --mount="$mount" >"$work/out.json" 2>"$work/err.txt" || status=$?
cat "$work/out.json" "$work/err.txt"
[ "$status" -eq 1 ] || fail "parked: status $status, expected 1"
grep -q '"reason": "Telescope Simulator is parked.*"frames": \[\]' "$work/out.json" || fail "parked: no reason"
echo "PASS: a parked mount is named as the reason"
