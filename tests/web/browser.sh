#!/usr/bin/env bash
# The browser view in headless Chromium: the page, opened with the token, shows what
# kov-screenshot renders for the same command at the same instant (both hemispheres), and
# its clock runs on; on phones both ways up every part is inside the page and readable;
# its buttons send the screen's keys and it sends the phone's clock (to a stand-in for
# those ends); beside a terminal the address stands in full on the last rows and F2 shows
# it as a QR code that decodes to it, as does the code on standard error; alone (no
# terminal, no display) kov ends with status 0 on SIGTERM.
# Usage: browser.sh KOV KOV-SCREENSHOT XVFB-PICTURE OUT-DIR. Exit 77 when tools are missing.
HERE=$(dirname "$(readlink -f "$0")")
. "$HERE/../support/picture_test.sh" "$@" -- chromium python3 faketime tmux pngtopnm zbarimg curl
KOV_PID=""
STANDIN_PID=""
SESSION="kovweb$$"
stop() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  [ -n "$KOV_PID" ] && stop "$KOV_PID"
  [ -n "$STANDIN_PID" ] && stop "$STANDIN_PID"
  tmux kill-session -t "$SESSION" 2>/dev/null
}

# A free loopback port.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# until SECONDS COMMAND...: the command, again every 0.1 s until it succeeds (status 0) or
# the time is up (status 1).
until_true() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}
# A token as long as the ones kov makes (32 characters).
export KOV_SERVE_TOKEN
KOV_SERVE_TOKEN=$(printf 'browser-test-%019d' $$)
page_of() { echo "http://127.0.0.1:$1/?token=$KOV_SERVE_TOKEN"; }
serving() { curl -sf -o /dev/null "$(page_of "$1")"; }

# shot PORT NAME [night]: the page at 1280 x 900 (the whole picture at scale 2) in
# $WORK/NAME.ppm, where the picture stands in $WORK/NAME.at; with "night" the page's night
# button pressed first.
shot() {
  local line
  line=$(python3 "$HERE/page_shot.py" "$(page_of "$1")" "$WORK/$2.png" 1280 900 1 ${3:-}) &&
    read -r _ _ _ _ _ at _ <<<"$line" && echo "${at/,/ }" >"$WORK/$2.at" &&
    pngtopnm "$WORK/$2.png" >"$WORK/$2.ppm" && cp "$WORK/$2.png" "$OUT/$2.png"
}
# match NAME REFERENCE HEMISPHERE: the shot, taken back to 640 x 400, against the reference.
match() {
  local x y
  read -r x y <"$WORK/$1.at"
  pngtopnm "$2" >"$WORK/reference.ppm"
  "$PICTURE" match "$WORK/$1.ppm" "$x" "$y" 1280 800 "$WORK/reference.ppm" "$WORK/$1-640.ppm" graphic "$3" >"$WORK/report"
}
# shot_match PORT NAME REFERENCE HEMISPHERE: shots until one matches (kov shows its title and
# start-up first, later under load), at most 10.
shot_match() {
  for _ in $(seq 1 10); do
    if shot "$1" "$2" && match "$2" "$3" "$4"; then return 0; fi
  done
  return 1
}
# decodes FILE ADDRESS: the half-block text (or terminal capture) in FILE is a QR code of ADDRESS.
decodes() {
  python3 "$HERE/qr_cells.py" "$1" "$1.pgm" && [ "$(zbarimg -q --raw "$1.pgm" 2>/dev/null)" = "$2" ]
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
until_true 20 serving "$PORT"
if shot_match "$PORT" web-north "$WORK/north.png" north; then ok "northern site: the page shows the reference picture"; else
  bad "northern site: the page shows the reference picture"; cat "$WORK/kov.err"; fi
sed 's/^/    /' "$WORK/report"
cp "$WORK/web-north-640.ppm" "$WORK/first.ppm" 2>/dev/null
# later NAME: a later shot matches and shows another time than the first.
later() { shot "$PORT" "$1" && match "$1" "$WORK/north.png" north && "$PICTURE" runs "$WORK/first.ppm" "$WORK/$1-640.ppm" >>"$WORK/report"; }
if until_true 20 later web-north-later; then ok "northern site, later: the clock on the page runs on"; else
  bad "northern site: the clock runs on"; fi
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

# The keys and clock ends of a stand-in in front of kov: the page's buttons and notice.
python3 "$HERE/keys_standin.py" "$PORT" "$WORK/posts" >"$WORK/standin.port" &
STANDIN_PID=$!
until_true 10 test -s "$WORK/standin.port"
SPORT=$(cat "$WORK/standin.port")
# Phones and tablets, both ways up, with the buttons and a notice (the pictures of the
# guide are three of these: docs/developing.md, "Pictures"): every part inside the
# page (a page too short for them scrolls down, never sideways), the reticle across the
# width upright (the smallest phone gives up some of it for the panel), no text row under
# 12 CSS pixels; a page large enough shows the picture whole.
for size in 360x640x3:tall:0.9 412x915x3:tall:0.9 915x412x3:side 390x844x2:tall:0.9 480x854x3.5:tall:0.9 \
            320x480x1:tall:0.5 568x320x2:side 1000x480x1.5:whole 768x1024x1.5:whole 1024x768x1:whole 1280x900x1:whole; do
  IFS=: read -r size want least <<<"$size"
  IFS=x read -r w h dpr <<<"$size"
  line=$(SHOT_MOBILE=1 python3 "$HERE/page_shot.py" "$(page_of "$SPORT")" "$OUT/web-$size.png" "$w" "$h" "$dpr")
  read -r _ layout inside share row _ scrolls <<<"$line"
  if [ "$inside" = inside ] && [ "$layout" = "$want" ] &&
    awk -v s="$share" -v l="${least:-0}" -v r="$row" 'BEGIN { exit !(s >= l && r >= 12) }'; then
    ok "$size: $layout, inside the page, text rows of $row px$([ "$layout" = tall ] && echo ", the reticle $share of the width")${scrolls:+, scrolls}"
  else bad "$size: $line"; fi
done
# A button sends its key with the token; the clock went with the phone's time.
# press PORT KEY: the page's button of KEY pressed; prints the key and the answer's status.
press() {
  SHOT_EVAL="document.querySelector('button[data-key=$2]').click()" SHOT_WAIT=data-pressed SHOT_MOBILE=1 \
    python3 "$HERE/page_shot.py" "$(page_of "$1")" "$WORK/pressed.png" 412 915 3 | head -n 1
}
press "$SPORT" ctrl-p >/dev/null
if until_true 10 grep -q "^/key $KOV_SERVE_TOKEN application/x-www-form-urlencoded key=ctrl-p$" "$WORK/posts"; then
  ok "a button of the page sends its key with the token"; else bad "a button sends its key"; cat "$WORK/posts"; fi
now_ms=$(($(date +%s) * 1000))
if awk -v now="$now_ms" -v t="$KOV_SERVE_TOKEN" '$1 == "/clock" && $2 == t && match($4, /^phoneMs=[0-9]+&rttMs=[0-9]+$/) {
       split($4, f, /[=&]/); d = f[2] - now; if (d < 0) d = -d; if (d < 60000) found = 1 } END { exit !found }' "$WORK/posts"; then
  ok "the page sends the phone's clock"; else bad "the page sends the phone's clock"; cat "$WORK/posts"; fi
stop "$STANDIN_PID"; STANDIN_PID=""
stop "$KOV_PID"; KOV_PID=""

# 2. Southern site from a one-site file, in a terminal (tmux) beside the page: RETURN on
#    the selection screen, then the southern reticle on the page.
PORT=$(free_port)
ADDRESS=$(page_of "$PORT")
tmux new-session -d -s "$SESSION" -x 80 -y 25 \
  "cd '$WORK/south' && env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN KOV='$WORK/south' KOV_SERVE_TOKEN=$KOV_SERVE_TOKEN KOV_SERVE_NOTICE_SECONDS=3 TZ=Asia/Tokyo LD_PRELOAD='$LIBFAKETIME' FAKETIME='@$AT' '$KOV_BIN' --serve=127.0.0.1:$PORT -s3 -fsouth.obs 2>'$WORK/kov.err'"
pane() { tmux capture-pane -p -t "$SESSION"; }
# The last two rows, joined without their blanks.
last_rows() { pane | tail -n 2 | tr -d ' \n'; }
shows_address() { last_rows | grep -qF "${ADDRESS}"; }
if until_true 20 shows_address; then ok "beside the terminal: the whole address on its last rows"; else
  bad "beside the terminal: the whole address on its last rows"; pane | tail -n 2; fi
until_true 20 serving "$PORT"
tmux send-keys -t "$SESSION" Enter
if shot_match "$PORT" web-south "$WORK/south.png" south; then ok "southern site: the page shows the reference picture"; else
  bad "southern site: the page shows the reference picture"; cat "$WORK/kov.err"; fi
sed 's/^/    /' "$WORK/report"
# Where kov lists the screen's keys itself, a button of the page reaches it (and Esc is
# never among the buttons nor taken from a page).
if curl -sf -o "$WORK/keys.json" "http://127.0.0.1:$PORT/keys?token=$KOV_SERVE_TOKEN"; then
  first=$(python3 -c 'import json,sys; k=json.load(open(sys.argv[1]))["keys"]; print(k[0]["key"] if k else "")' "$WORK/keys.json")
  refused=$(curl -s -o /dev/null -w '%{http_code}' --data key=esc "http://127.0.0.1:$PORT/key?token=$KOV_SERVE_TOKEN")
  if [ -n "$first" ] && [ "$(press "$PORT" "$first")" = "$first 204" ] && ! grep -q '"esc"' "$WORK/keys.json" &&
    [ "$refused" = 403 ]; then ok "kov's own keys: the page's button of $first is taken, Esc refused"; else
    bad "kov's own keys: $(cat "$WORK/keys.json"), Esc: $refused"; fi
fi
gone() { ! pane | grep -q "token="; }
if until_true 20 gone; then ok "the address goes after the notice's time"; else bad "the address goes after the notice's time"; fi
tmux send-keys -t "$SESSION" F2
on_screen() { pane | grep -qF "${ADDRESS%%\?*}"; }
if until_true 10 on_screen && tmux capture-pane -p -e -t "$SESSION" >"$WORK/qr.txt" && decodes "$WORK/qr.txt" "$ADDRESS"; then
  ok "F2: the terminal shows a QR code of the address"; else bad "F2: a QR code of the address"; pane; fi
tmux send-keys -t "$SESSION" Escape
if until_true 10 gone && ! pane | grep -q "\[8"; then ok "any key goes back to the program's screen"; else
  bad "any key goes back"; pane; fi
grep -v '^kov:' "$WORK/kov.err" >"$WORK/blocks.txt"
if decodes "$WORK/blocks.txt" "$ADDRESS"; then ok "standard error: the QR code as text decodes to the address"; else
  bad "standard error: the QR code as text"; cat "$WORK/kov.err"; fi
tmux kill-session -t "$SESSION" 2>/dev/null

# 3. Alone with --night: the page starts red; SIGTERM ends kov in order with status 0.
PORT=$(free_port)
(cd "$WORK/north" && exec env -u KOV -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN "$KOV_BIN" "--serve=127.0.0.1:$PORT" --night \
  </dev/null >"$WORK/kov.out" 2>"$WORK/kov.err") &
KOV_PID=$!
until_true 20 serving "$PORT"
if shot "$PORT" web-night && red_only "$WORK/web-night.ppm"; then ok "--night: the page starts red"; else bad "--night: the page starts red"; fi
rm -f "$OUT/web-night.png"
kill -TERM "$KOV_PID"
wait "$KOV_PID"
STATUS=$?
KOV_PID=""
if [ "$STATUS" = 0 ] && grep -q "browser view at $(page_of "$PORT")" "$WORK/kov.err"; then
  ok "alone: the address on standard error, SIGTERM ends kov with status 0"; else bad "alone: SIGTERM ends kov (status $STATUS)"; cat "$WORK/kov.err"; fi

finish
