#!/usr/bin/env bash
# The browser view in headless Chromium: the page, opened with the token, shows what
# kov-screenshot renders for the same command at the same instant (both hemispheres), and
# its clock runs on; alone (no terminal, no display) kov ends with status 0 on SIGTERM.
# Usage: browser.sh KOV KOV-SCREENSHOT XVFB-PICTURE OUT-DIR. Exit 77 when tools are missing.
HERE=$(dirname "$(readlink -f "$0")")
. "$HERE/../support/picture_test.sh" "$@" -- chromium python3 faketime tmux pngtopnm
KOV_PID=""
SESSION="kovweb$$"
stop_kov() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  [ -n "$KOV_PID" ] && stop_kov "$KOV_PID"
  tmux kill-session -t "$SESSION" 2>/dev/null
}

# A free loopback port.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
export KOV_SERVE_TOKEN="browser-test-t0ken-$$"

# shot PORT NAME [night]: the page at 1280 x 900 (the picture at scale 2, at (0,50)) in
# $WORK/NAME.ppm; with "night" the page's night button pressed first.
shot() {
  python3 "$HERE/page_shot.py" "http://127.0.0.1:$1/?token=$KOV_SERVE_TOKEN" "$WORK/$2.png" 1280 900 1 ${3:-} >/dev/null &&
    pngtopnm "$WORK/$2.png" >"$WORK/$2.ppm" && cp "$WORK/$2.png" "$OUT/$2.png"
}
# match NAME REFERENCE HEMISPHERE: the shot, taken back to 640 x 400, against the reference.
match() {
  pngtopnm "$2" >"$WORK/reference.ppm"
  "$PICTURE" match "$WORK/$1.ppm" 0 50 1280 800 "$WORK/reference.ppm" "$WORK/$1-640.ppm" graphic "$3" >"$WORK/report"
}
# shot_match PORT NAME REFERENCE HEMISPHERE: shots until one matches (kov shows its title and
# start-up first, later under load), at most 10.
shot_match() {
  for _ in $(seq 1 10); do
    if shot "$1" "$2" && match "$2" "$3" "$4"; then return 0; fi
    sleep 0.5
  done
  return 1
}
if ! { "$SCREENSHOT" --at "$AT_UT" --data "$WORK/north" "$WORK/north.png" -- -s3 &&
  "$SCREENSHOT" --at "$AT_UT" --data "$WORK/south" --keys return "$WORK/south.png" -- -s3 -fsouth.obs; }; then
  echo "FAILED - kov-screenshot makes the reference pictures"; exit 1
fi

# 1. Northern default site, kov alone: no terminal on standard input, no display.
PORT=$(free_port)
(cd "$WORK/north" && exec env -u KOV -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN TZ=Asia/Tokyo LD_PRELOAD="$LIBFAKETIME" FAKETIME="@$AT" \
  "$KOV_BIN" "--serve=127.0.0.1:$PORT" -s3 </dev/null >"$WORK/kov.out" 2>"$WORK/kov.err") &
KOV_PID=$!
sleep 1
if shot_match "$PORT" web-north "$WORK/north.png" north; then ok "northern site: the page shows the reference picture"; else
  bad "northern site: the page shows the reference picture"; cat "$WORK/kov.err"; fi
sed 's/^/    /' "$WORK/report"
cp "$WORK/web-north-640.ppm" "$WORK/first.ppm" 2>/dev/null
sleep 1.5
if shot "$PORT" web-north-later && match web-north-later "$WORK/north.png" north &&
  "$PICTURE" runs "$WORK/first.ppm" "$WORK/web-north-later-640.ppm" >>"$WORK/report"; then
  ok "northern site, 1.5 s later: the clock on the page runs on"; else bad "northern site: the clock runs on"; fi
rm -f "$OUT/web-north-later.png"
# red_only PPM: the picture (rows 50 to 849) has red dots and no green or blue at all.
red_only() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4]
red = other = 0
for y in range(50, 850):
    row = px[(y * w) * 3:(y * w + w) * 3]
    red += sum(1 for i in range(0, len(row), 3) if row[i] > 0)
    other += sum(1 for i in range(0, len(row), 3) if row[i + 1] or row[i + 2])
print("red dots %d, dots with green or blue %d" % (red, other))
sys.exit(0 if red > 100000 and other == 0 else 1)
PY
}
if shot "$PORT" web-north-night night && red_only "$WORK/web-north-night.ppm"; then
  ok "the night button turns the page red"; else bad "the night button turns the page red"; fi
# Phones and tablets, both ways up: the picture inside the page at every device pixel
# ratio; a phone upright shows the reticle across the width and the panel below it (a
# tablet upright has too little height left for that and shows the whole picture).
for size in 412x915x2.625:tall 915x412x2.625:wide 390x844x2:tall 844x390x2:wide 360x800x3:tall 412x869x3.5:tall \
            768x1024x1.5:wide 1024x768x1:wide 320x480x1:wide; do
  want=${size#*:}
  size=${size%:*}
  IFS=x read -r w h dpr <<<"$size"
  line=$(SHOT_MOBILE=1 python3 "$HERE/page_shot.py" "http://127.0.0.1:$PORT/?token=$KOV_SERVE_TOKEN" "$OUT/web-$size.png" "$w" "$h" "$dpr")
  read -r _ layout inside share <<<"$line"
  if [ "$inside" = inside ] && [ "$layout" = "$want" ] && { [ "$want" = wide ] || awk -v s="$share" 'BEGIN { exit !(s >= 0.97) }'; }; then
    ok "$size: $layout, inside the page$([ "$layout" = tall ] && echo ", the reticle $share of the width")"
  else bad "$size: $line"; fi
done
stop_kov "$KOV_PID"; KOV_PID=""

# 2. Southern site from a one-site file, in a terminal (tmux) beside the page: RETURN on
#    the selection screen, then the southern reticle on the page.
PORT=$(free_port)
tmux new-session -d -s "$SESSION" -x 80 -y 25 \
  "cd '$WORK/south' && env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN KOV='$WORK/south' KOV_SERVE_TOKEN=$KOV_SERVE_TOKEN TZ=Asia/Tokyo LD_PRELOAD='$LIBFAKETIME' FAKETIME='@$AT' '$KOV_BIN' --serve=127.0.0.1:$PORT -s3 -fsouth.obs 2>'$WORK/kov.err'"
sleep 3
tmux send-keys -t "$SESSION" Enter
if shot_match "$PORT" web-south "$WORK/south.png" south; then ok "southern site: the page shows the reference picture"; else
  bad "southern site: the page shows the reference picture"; cat "$WORK/kov.err"; fi
sed 's/^/    /' "$WORK/report"
# The address with its token on the terminal's row 25, again after F2 (the page, above,
# never shows it).
if tmux capture-pane -p -t "$SESSION" | tail -n 1 | grep -q "http://127.0.0.1:$PORT/?token=$KOV_SERVE_TOKEN"; then
  ok "beside the terminal: the address on its row 25"; else bad "beside the terminal: the address on its row 25"; fi
sleep 10.5
if ! tmux capture-pane -p -t "$SESSION" | grep -q "token="; then ok "the address goes after 10 s"; else bad "the address goes after 10 s"; fi
tmux send-keys -t "$SESSION" F2
sleep 1.5
if tmux capture-pane -p -t "$SESSION" | tail -n 1 | grep -q "?token=$KOV_SERVE_TOKEN"; then ok "F2 shows the address again"; else
  bad "F2 shows the address again"; tmux capture-pane -p -t "$SESSION" | tail -n 2; fi
tmux kill-session -t "$SESSION" 2>/dev/null

# 3. Alone with --night: the page starts red; SIGTERM ends kov in order with status 0.
PORT=$(free_port)
(cd "$WORK/north" && exec env -u KOV -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN "$KOV_BIN" "--serve=127.0.0.1:$PORT" --night \
  </dev/null >"$WORK/kov.out" 2>"$WORK/kov.err") &
KOV_PID=$!
sleep 2
if shot "$PORT" web-night && red_only "$WORK/web-night.ppm"; then ok "--night: the page starts red"; else bad "--night: the page starts red"; fi
rm -f "$OUT/web-night.png"
kill -TERM "$KOV_PID"
wait "$KOV_PID"
STATUS=$?
KOV_PID=""
if [ "$STATUS" = 0 ] && grep -q "browser view at http://127.0.0.1:$PORT/?token=$KOV_SERVE_TOKEN" "$WORK/kov.err"; then
  ok "alone: the address on standard error, SIGTERM ends kov with status 0"; else bad "alone: SIGTERM ends kov (status $STATUS)"; cat "$WORK/kov.err"; fi

finish
