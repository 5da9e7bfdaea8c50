#!/usr/bin/env bash
# End-to-end checks of the built kov in a real terminal (tmux) with a fixed clock.
# Usage: e2e.sh path/to/kov source-dir
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/faketime.sh"
KOV_BIN=$(readlink -f "$1")
SRC=$(readlink -f "$2")
. "$(dirname "${BASH_SOURCE[0]}")/../support/tmux_test.sh" e2e
# Starts kov in a fresh pane of 80 x ${ROWS:-25}: start "env assignments" "arguments".
start() {
  t kill-server 2>/dev/null
  printf '%s\n' "$1" > "$WORK/env"
  cat > "$WORK/run.sh" <<RUN
#!/usr/bin/env bash
cd "$WORK"
stty sane
echo "stty-before: \$(stty -g)" > "$WORK/stty.before"
# kov's own process id, for the signals below (the subshell becomes kov).
( echo "\$BASHPID" > "$WORK/pid"; exec env $1 LD_PRELOAD="$LIBFAKETIME" FAKETIME="@2026-12-20 22:00:00" "$KOV_BIN" $2 )
echo "exit=\$?" > "$WORK/status"
stty -g > "$WORK/stty.after"
exec sleep 600
RUN
  chmod +x "$WORK/run.sh"
  rm -f "$WORK/status" "$WORK/stty.after" "$WORK/pid"
  t -f /dev/null new-session -d -s k -x 80 -y "${ROWS:-25}" "$WORK/run.sh"
}
wait_exit() {
  local i
  for i in $(seq 1 300); do [ -f "$WORK/status" ] && return 0; sleep 0.1; done
  return 1
}
status() { cat "$WORK/status" 2>/dev/null; }
kov_pid() { cat "$WORK/pid" 2>/dev/null; }
stty_restored() { [ -f "$WORK/stty.after" ] && [ "$(cut -d' ' -f2 "$WORK/stty.before")" = "$(cat "$WORK/stty.after")" ]; }

FAKE="TZ=Asia/Tokyo KOV_SCREEN=terminal LC_ALL=C.UTF-8 ASAN_OPTIONS=verify_asan_link_order=0"

# 1. The numbers-only clock with the default site at a fixed instant.
start "$FAKE" "-n"
if wait_for "MJD" 15 && screen | grep -qF "61394"; then ok "numbers-only panel shows the MJD of 2026-12-20"; else bad "numbers-only panel"; fi
if screen | grep -qF "福島の裏磐梯の浄土平の東端です"; then ok "default site in use"; else bad "default site"; fi
# Values of the daily computation at this instant: the date, the sidereal time at 0 h UT
# and the pole distance of Polaris.
if screen | grep -qF "2026 / 12 / 20" && screen | grep -qF "5 : 54 : 22" && screen | grep -qF "36.8 '"; then
  ok "numbers-only panel values of 2026-12-20"; else bad "numbers-only panel values"; fi
if screen | grep -qE "22 :  0 :  [0-9]"; then ok "the clock runs on the fixed instant"; else bad "clock value"; fi
t send-keys -t k q
if wait_exit && [ "$(status)" = "exit=0" ] && wait_for "KOV.EXE  ver. 1.41" 12; then ok "Q ends with the closing banner and status 0"; else bad "Q ends"; fi
if stty_restored; then ok "terminal modes restored after Q"; else bad "terminal modes after Q"; fi

# 2. ESC in the graphic layout.
start "$FAKE" ""
need wait_for "MJD" 15
t send-keys -t k Escape
if wait_exit && [ "$(status)" = "exit=0" ]; then ok "ESC ends the graphic layout"; else bad "ESC ends"; fi

# 3. Ctrl+C, SIGTERM and SIGHUP give the terminal back.
for how in C-c TERM HUP; do
  start "$FAKE" "-n"
  need wait_for "MJD" 15
  if [ "$how" = C-c ]; then t send-keys -t k C-c; else kill -"$how" "$(kov_pid)"; fi
  if wait_exit && [ "$(status)" != "exit=0" ] && stty_restored; then ok "$how restores the terminal ($(status))"; else bad "$how restores the terminal"; fi
done

# 4. A terminal closed under the program leaves no process behind.
start "$FAKE" "-n"
need wait_for "MJD" 15
pid=$(kov_pid)
t kill-server
gone=0
for i in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || { gone=1; break; }; sleep 0.1; done
if [ -n "$pid" ] && [ $gone -eq 1 ]; then ok "closed terminal ends kov"; else echo "pid=$pid state: $(cat /proc/$pid/stat 2>/dev/null)"; bad "closed terminal ends kov"; kill -9 "$pid" 2>/dev/null; fi

# 5. A terminal too small, then large enough again.
start "$FAKE" "-n"
need wait_for "MJD" 15
t resize-window -t k -x 60 -y 20 2>/dev/null || t resize-pane -t k -x 60 -y 20
if wait_for "80 x 24" 13; then ok "small terminal gets a message"; else bad "small terminal message"; fi
t resize-window -t k -x 80 -y 25 2>/dev/null || t resize-pane -t k -x 80 -y 25
if wait_for "MJD" 13; then ok "enlarged terminal is redrawn"; else bad "enlarged terminal redraw"; fi
t send-keys -t k q; need wait_exit

# 5b. 80 x 24, the usual default size: the whole screen, the notices of the last row on
# the row above it (here the --at notice).
ROWS=24 start "$FAKE" "-s3 --at=2026-12-20T22:00"
if wait_for "時刻は --at 指定" 15 && screen | sed -n 24p | grep -qF "時刻は --at 指定" && screen | sed -n 1p | grep -qF "福島"; then
  ok "80 x 24 shows the screen with the notice on row 24"; else bad "80 x 24"; fi
t send-keys -t k q; need wait_exit

# 5c. Night colours inside tmux: the pane holds only black, red and bright red of the 16
# ANSI colours, which tmux sends as they are to any outer terminal (the reds of 256 colours
# it would map onto one red, where the labels and the marker vanish on the disc).
start "$FAKE" "--night -s3"
need wait_for "MJD" 15
sgr=$(t capture-pane -e -p -t k | grep -o $'\e\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n' | sort -u | tr '\n' ' ')
if ! echo " $sgr" | grep -qE ' (38|48|3[2-7]|4[1-7]|9[02-7]|10[0-7]) ' && echo " $sgr" | grep -qE ' 31 ' &&
   echo " $sgr" | grep -qE ' 91 ' && screen | grep -qF "12"; then
  ok "night colours inside tmux in black and two reds ($sgr)"; else bad "night colours inside tmux ($sgr)"; fi
t send-keys -t k q; need wait_exit

# 6. The usage screen stays on the normal screen.
start "$FAKE" "-h"
if wait_exit && [ "$(status)" = "exit=0" ] && wait_for "Option Switch List" 12; then ok "usage screen"; else bad "usage screen"; fi

# 7. Site selection with real keys.
start "$FAKE KOV=$SRC/data" "-n"
if wait_for "RETURN" 15; then ok "selection screen shown with KOV=data"; else bad "selection screen"; fi
t send-keys -t k Down Down Enter
if wait_for "MJD" 15; then ok "RETURN takes the site"; else bad "RETURN takes the site"; fi
t send-keys -t k q; need wait_exit

# 8. A larger terminal with the C locale: the screen as usual, centred.
row_and_indent() { screen | awk -v w="$1" 'index($0, w) { match($0, /^ */); print NR - 1, RLENGTH; exit }'; }
start "$FAKE" "-n"
need wait_for "61394" 15
small=$(row_and_indent 61394)
t send-keys -t k q; need wait_exit
start "TZ=Asia/Tokyo KOV_SCREEN=terminal LC_ALL=C ASAN_OPTIONS=verify_asan_link_order=0" "-n"
t resize-window -t k -x 120 -y 40 2>/dev/null || t resize-pane -t k -x 120 -y 40
centred() { [ "$(row_and_indent 61394)" = "$(echo $small | awk '{print $1 + 7, $2 + 20}')" ]; }
wait_until 15 centred
large=$(row_and_indent 61394)
if [ -n "$small" ] && [ "$(echo $small | awk '{print $1 + 7, $2 + 20}')" = "$large" ] && screen | grep -qF "福島の裏磐梯"; then
  ok "120 x 40 with LC_ALL=C: the screen centred ($small -> $large)"; else bad "centred in 120 x 40 ($small -> $large)"; fi
t send-keys -t k q; need wait_exit

# 9. Terminals that cannot show the screen: one line and status 1.
for term in dumb linux; do
  start "$FAKE TERM=$term" "-n"
  if wait_exit && [ "$(status)" = "exit=1" ] && wait_for "cannot show UTF-8 text" 12; then ok "TERM=$term is refused"; else bad "TERM=$term"; fi
done

# 10. The window front end through SDL's offscreen driver.
if "$KOV_BIN" -h >/dev/null 2>&1; then
  ( cd "$WORK" && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen KOV_SCREEN=window timeout -s TERM 3 "$KOV_BIN" -n >/dev/null 2>&1 ); rc=$?
  if [ $rc -eq 124 ] || [ $rc -eq 143 ]; then ok "window front end runs (offscreen)"; else bad "window front end (status $rc)"; fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
