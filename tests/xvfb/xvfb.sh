#!/usr/bin/env bash
# kov's window on a real X server (Xvfb), compared dot for dot with kov-screenshot's
# rendering of the same command at the same instant, and the orderly ends of the window.
# Usage: xvfb.sh KOV KOV-SCREENSHOT XVFB-PICTURE OUT-DIR [XVFB-CLOSE-REQUEST]
# The captures of the window are left in OUT-DIR. Exit 77 when the X tools are missing.
CLOSE_REQUEST=${5:-}
. "$(dirname "${BASH_SOURCE[0]}")/../support/picture_test.sh" "$1" "$2" "$3" "$4" -- \
  Xvfb xwd xwdtopnm pngtopnm pnmtopng pnmcut pnmdepth xdotool xwininfo faketime
XVFB_PID=""
KOV_PID=""
cleanup() {
  [ -n "$KOV_PID" ] && kill "$KOV_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
}

# A display number of our own: from the process id, past any number in use.
start_xvfb() {
  local n=$((100 + $$ % 800))
  for _ in 1 2 3 4 5; do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do
      if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
      # The display answers, and it is ours: an Xvfb started beside us on the same number
      # loses the lock and ends, and the winner's answers must not be taken for ours.
      if xwininfo -root -display ":$n" >/dev/null 2>&1 && kill -0 "$XVFB_PID" 2>/dev/null &&
         [ "$(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    n=$((n + 1))
  done
  return 1
}

# start_kov DIR ENV-ASSIGNMENTS... -- KOV-ARGUMENTS...: kov in a window, in DIR, with the
# clock starting at $AT and running on.
start_kov() {
  local dir=$1; shift
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  (cd "$dir" && exec env -u KOV "${env[@]}" KOV_SCREEN=window TZ=Asia/Tokyo LD_PRELOAD="$LIBFAKETIME" FAKETIME="@$AT" "$KOV_BIN" "$@") \
    >"$WORK/kov.out" 2>"$WORK/kov.err" &
  KOV_PID=$!
}

# The id of kov's mapped window, within 30 seconds (a loaded machine starts slowly).
WIN=""
wait_window() {
  WIN=""
  for _ in $(seq 1 300); do
    WIN=$(xdotool search --onlyvisible --name '^kov$' 2>/dev/null | head -n 1)
    [ -n "$WIN" ] && return 0
    sleep 0.1
  done
  return 1
}

# The window's place on the screen: X Y W H.
# Without a window id xwininfo would wait for a click: ask only with one.
geometry() {
  [ -n "$WIN" ] || { echo 0 0 0 0; return; }
  timeout 5 xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                            /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# match REFERENCE.png NAME MODE [HEMISPHERE]: captures the screen until the window's picture
# matches the reference (kov shows its title and start-up first), at most 15 seconds;
# leaves the window as captured in $OUT/NAME.png, its picture taken back to 640 x 400 in
# $WORK/NAME.ppm and the report in $WORK/report.
match() {
  local reference=$1 name=$2 place rc=1
  shift 2
  pngtopnm "$reference" >"$WORK/reference.ppm"
  for _ in $(seq 1 30); do
    xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/screen.ppm"
    place=$(geometry)
    # shellcheck disable=SC2086
    if "$PICTURE" match "$WORK/screen.ppm" $place "$WORK/reference.ppm" "$WORK/$name.ppm" "$@" >"$WORK/report"; then
      rc=0
      break
    fi
    sleep 0.5
  done
  # shellcheck disable=SC2086
  set -- $place
  pnmcut -left "$1" -top "$2" -width "$3" -height "$4" "$WORK/screen.ppm" 2>/dev/null | pnmdepth 255 | pnmtopng >"$OUT/$name.png" 2>/dev/null
  return $rc
}

# The report of the last match, indented.
report() { sed 's/^/    /' "$WORK/report"; }

# Within 5 seconds kov ends; sets STATUS.
STATUS=""
wait_end() {
  for _ in $(seq 1 50); do
    kill -0 "$KOV_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$KOV_PID" 2>/dev/null; then STATUS="still running"; return 1; fi
  wait "$KOV_PID"
  STATUS=$?
  KOV_PID=""
}
window_gone() { [ -z "$WIN" ] || ! timeout 5 xwininfo -id "$WIN" >/dev/null 2>&1; }
# The window takes the keyboard (there is no window manager to give it the focus).
key() { xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"; xdotool key "$1"; }

if ! start_xvfb; then echo "SKIP: Xvfb does not start"; cat "$WORK/xvfb.log"; exit 77; fi
echo "Xvfb on $DISPLAY, 1280x1024x24"


# The reference pictures: the same commands at the same instant, on the emulated console.
if ! { "$SCREENSHOT" --at "$AT_UT" --data "$WORK/north" "$WORK/north.png" -- -s3 &&
  "$SCREENSHOT" --at "$AT_UT" --data "$WORK/south" --first-key "$WORK/selection.png" -- -s3 -fsouth.obs &&
  "$SCREENSHOT" --at "$AT_UT" --data "$WORK/south" --keys return "$WORK/south.png" -- -s3 -fsouth.obs; }; then
  echo "FAILED - kov-screenshot makes the reference pictures"; echo "0 passed, 1 failed"; exit 1
fi

# 1. Northern default site: the window at the scale the screen allows, then enlarged.
start_kov "$WORK/north" -- -s3
if wait_window; then ok "kov opens its window ($(geometry | awk '{print $3 "x" $4 "+" $1 "+" $2}'))"; else
  bad "kov opens its window"; cat "$WORK/kov.err"; echo "$passed passed, $((failed + 1)) failed"; exit 1; fi
if match "$WORK/north.png" xvfb-north graphic north; then ok "northern site: the window shows the reference picture"; else
  bad "northern site: the window shows the reference picture"; fi
report
cp "$WORK/xvfb-north.ppm" "$WORK/first.ppm"
sleep 1.5
if match "$WORK/north.png" xvfb-north-later graphic north && "$PICTURE" runs "$WORK/first.ppm" "$WORK/xvfb-north-later.ppm" >>"$WORK/report"; then
  ok "northern site, 1.5 s later: the clock runs on, the rest stays"; else bad "northern site, 1.5 s later"; fi
report
rm -f "$OUT/xvfb-north-later.png"
# No window manager here: the window is moved and resized directly. 1280 x 900 holds the
# picture twice over, with 100 rows to spare.
xdotool windowmove "$WIN" 0 0
xdotool windowsize "$WIN" 1280 900
sleep 0.5
if match "$WORK/north.png" xvfb-north-scale2 graphic north && grep -q "scale 2: picture 1280x800 at (0,50)" "$WORK/report"; then
  ok "enlarged window: the picture at scale 2, centred, letterboxed"; else bad "enlarged window: scale 2, centred"; fi
report
# F9: night colours in the real window, and back to the day picture dot for dot.
key F9
sleep 0.5
xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/screen.ppm"
# shellcheck disable=SC2046
if "$PICTURE" night "$WORK/screen.ppm" $(geometry) >"$WORK/report"; then ok "F9: night colours, dim red only"; else
  bad "F9: night colours, dim red only"; fi
report
set -- $(geometry)
pnmcut -left "$1" -top "$2" -width "$3" -height "$4" "$WORK/screen.ppm" 2>/dev/null | pnmdepth 255 | pnmtopng >"$OUT/xvfb-north-night.png" 2>/dev/null
key F9
if match "$WORK/north.png" xvfb-north-day-again graphic north; then ok "F9 again: the day picture as before"; else
  bad "F9 again: the day picture as before"; fi
report
rm -f "$OUT/xvfb-north-day-again.png"
# Windows that are not a whole multiple: the picture averaged to fill them (left in OUT to
# look at), half a laptop screen and the smallest window.
for size in 683x384 320x200; do
  xdotool windowsize "$WIN" "${size%x*}" "${size#*x}"
  sleep 0.5
  xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/screen.ppm"
  set -- $(geometry)
  if [ "$3x$4" = "$size" ]; then ok "window of $size"; else bad "window of $size (is $3x$4)"; fi
  pnmcut -left "$1" -top "$2" -width "$3" -height "$4" "$WORK/screen.ppm" 2>/dev/null | pnmdepth 255 | pnmtopng >"$OUT/xvfb-north-$size.png" 2>/dev/null
done
key q
if wait_end && [ "$STATUS" = 0 ] && window_gone; then ok "Q ends kov with status 0 and the window is gone"; else
  bad "Q ends kov (status $STATUS)"; cat "$WORK/kov.err"; fi

# 2. Southern site from a one-site file: the selection screen, RETURN, the southern reticle.
start_kov "$WORK/south" "KOV=$WORK/south" -- -s3 -fsouth.obs
if wait_window && match "$WORK/selection.png" xvfb-selection whole; then ok "southern site: the selection screen"; else
  bad "southern site: the selection screen"; fi
report
key Return
if match "$WORK/south.png" xvfb-south graphic south; then ok "southern site: the window shows the reference picture"; else
  bad "southern site: the window shows the reference picture"; fi
report

# 3. The window manager's close request (WM_DELETE_WINDOW) ends kov as an orderly end.
if [ -z "$CLOSE_REQUEST" ]; then
  echo "skip - close request: built without the X11 headers"
  key q
  wait_end
elif "$CLOSE_REQUEST" "$WIN" && wait_end && [ "$STATUS" = 0 ] && window_gone; then
  ok "closing the window ends kov with status 0"
else
  bad "closing the window ends kov (status $STATUS)"; cat "$WORK/kov.err"
fi

echo "captures of the window in $OUT: xvfb-north.png xvfb-north-scale2.png xvfb-north-night.png xvfb-north-683x384.png xvfb-north-320x200.png xvfb-selection.png xvfb-south.png"
finish
