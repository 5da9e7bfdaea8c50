#!/usr/bin/env bash
# The built kov in tmux under several locale settings: English where the variables say
# so (the locale need not be installed), Japanese, exactly as before, for ja, C, POSIX
# and none; --lang overrides both ways.
# Usage: lang.sh path/to/kov
set -u
KOV_BIN=$(readlink -f "$1")
. "$(dirname "${BASH_SOURCE[0]}")/../support/tmux_test.sh" lang
# Starts kov in a fresh 80x25 pane with only the locale variables given (the others unset):
# start "VAR=value ..." "arguments"
start() {
  t kill-server 2>/dev/null
  cat > "$WORK/run.sh" <<RUN
#!/usr/bin/env bash
cd "$WORK"
env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $1 KOV_SCREEN=terminal KOV_SIXEL=0 "$KOV_BIN" $2
echo "exit=\$?" > "$WORK/status"
exec sleep 600
RUN
  chmod +x "$WORK/run.sh"
  rm -f "$WORK/status"
  t -f /dev/null new-session -d -s k -x 80 -y 25 "$WORK/run.sh"
}
wait_exit() {
  local i
  for i in $(seq 1 150); do [ -f "$WORK/status" ] && return 0; sleep 0.1; done
  return 1
}
# Ends a running kov with Esc and waits for the banner.
end_kov() { t send-keys -t k Escape; need wait_exit; }

# Which variable decides is tabled in Language_test; here the built program reads them from
# its environment. English: a locale that is not installed here, and --lang over LANG=C.
for vars in "LANGUAGE=en_AU:ja LANG=ja_JP.UTF-8" "LANG=C --lang=en"; do
  case "$vars" in *--lang=en) env="${vars% --lang=en}"; args="-n --lang=en" ;; *) env="$vars"; args="-n" ;; esac
  start "$env" "$args"
  if wait_for "Site name" 10 && screen | grep -qF "Finder HA" && ! screen | grep -qF "観測地点名"; then
    ok "English numbers-only panel with $vars"
  else
    bad "English numbers-only panel with $vars"
  fi
  end_kov
done

# Japanese: the original's screen, whatever the terminal's locale if it means Japanese.
# The texts of a screen without its numbers (which run on) and blanks.
labels() { sed 's/[0-9 ]//g' | grep -v '^$'; }
# A whole screen: the values follow the labels within a refresh.
settled() { wait_for "$1" 10 && sleep 0.5; }
# Waits up to 30 seconds (a loaded machine draws late) until the labels read as $1.
labels_become() {
  local i
  for i in $(seq 1 300); do
    [ "$(screen | labels)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
start "" "-n"
settled "観測地点名"
reference=$(screen | labels)
end_kov
# Japanese exactly as with no locale at all: a locale variable that says so, and --lang over
# an English LANG.
for vars in "LC_ALL=POSIX LANG=en_GB.UTF-8" "LANG=en_GB.UTF-8 --lang=ja"; do
  case "$vars" in *--lang=ja) env="${vars% --lang=ja}"; args="-n --lang=ja" ;; *) env="$vars"; args="-n" ;; esac
  start "$env" "$args"
  if wait_for "観測地点名" 10 && labels_become "$reference"; then
    ok "Japanese numbers-only panel with $vars, as with no locale at all"
  else
    bad "Japanese numbers-only panel with $vars"
    diff <(echo "$reference") <(screen | labels) | sed 's/^/    diff /'
  fi
  end_kov
done

# The graphic layout and the selection screen in English.
printf 'Greenwich,0.0015W,51.4769N,46,+00.00\r\nParis,2.3364E,48.8363N,67,+01.00\r\n' > "$WORK/japan.obs"
start "LANG=en_GB.UTF-8" ""
if wait_for "Choose the site to use." 10 && screen | grep -qF "[ RETURN ] accept"; then ok "English selection screen"; else bad "English selection screen"; fi
t send-keys -t k Enter
if wait_for "Finder HA" 10 && screen | grep -qF "Modified Julian Date" && screen | grep -qF "Greenwich"; then
  ok "English graphic panel"
else
  bad "English graphic panel"
fi
end_kov
if wait_for "KOV.EXE  ver. 1.41" 30; then ok "closing banner"; else bad "closing banner"; fi
rm -f "$WORK/japan.obs"

# The row-25 notices: the built-in site and a hardcopy written to a file.
start "LANG=en_GB.UTF-8" "-n"
if wait_for "Built-in site" 10; then ok "English built-in site notice"; else bad "English built-in site notice"; fi
t send-keys -t k C-p
if wait_for "Printed file: " 10; then ok "English hardcopy notice"; else bad "English hardcopy notice"; fi
end_kov
rm -f "$WORK"/kov-*

# The usage screen and the option message stay on the terminal, in English.
start "LANG=en_GB.UTF-8" "-h"
if wait_exit && wait_for "-sSIZE    size of the pole star." 30 && grep -qx "exit=0" "$WORK/status"; then
  ok "English usage screen, status 0"
else
  bad "English usage screen"
fi
start "LANG=en_GB.UTF-8" "-n -x"
need wait_for "Site name" 10
end_kov
if wait_for "Bad option: rest ignored." 30; then ok "English bad-option message after the end"; else bad "bad-option message"; fi
start "LANG=en_GB.UTF-8" "-s99"
if wait_exit && wait_for "-s : the value of SIZE is wrong." 30 && grep -qx "exit=2" "$WORK/status"; then
  ok "English -s message, status 2"
else
  bad "English -s message"
fi
start "LANG=en_GB.UTF-8" "--lang=fr"
if wait_exit && wait_for "--lang: 'fr' is neither 'ja' nor 'en'" 30 && grep -qx "exit=2" "$WORK/status"; then
  ok "--lang=fr refused, status 2"
else
  bad "--lang=fr refused"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
