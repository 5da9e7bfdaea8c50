#!/usr/bin/env bash
# kov --serve as a user starts it, on loopback: the forms of --serve and of the token,
# the addresses printed for every interface, and the ends (SIGTERM, Q, SIGPIPE from
# outside) while slow clients without the token hold connections.
# Usage: serve_ends.sh KOV. Exit 77 when tools are missing.
set -u
KOV_BIN=$(readlink -f "$1")
HERE=$(dirname "$(readlink -f "$0")")
for tool in python3 tmux; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
WORK=$(mktemp -d)
KOV_PID=""
SLOW_PID=""
SESSION="kovends$$"
# A tmux server of our own: nothing else run on the machine meanwhile touches its sessions.
tmux() { command tmux -L "kovends$$" "$@"; }
cleanup() {
  [ -n "$KOV_PID" ] && kill "$KOV_PID" 2>/dev/null
  [ -n "$SLOW_PID" ] && kill "$SLOW_PID" 2>/dev/null
  tmux kill-server 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok - $1"; }
bad() { failed=$((failed + 1)); echo "FAILED - $1"; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
export KOV_SERVE_TOKEN="serve-ends-t0ken-$$"
cd "$WORK" || exit 1

# alone PORT-ARGUMENT: kov with the browser view alone, in the background.
alone() {
  env -u KOV -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN "$KOV_BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  KOV_PID=$!
}
# Waits at most 5 s for kov to listen on PORT.
listening() {
  for _ in $(seq 1 50); do
    python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $1), timeout=1)" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# gone_within SECONDS: kov has ended in that time; sets STATUS and ENDED (seconds taken).
gone_within() {
  local start=$(date +%s.%N)
  for _ in $(seq 1 $(($1 * 100))); do
    kill -0 "$KOV_PID" 2>/dev/null || break
    sleep 0.01
  done
  ENDED=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
  if kill -0 "$KOV_PID" 2>/dev/null; then STATUS="still running"; return 1; fi
  wait "$KOV_PID" 2>/dev/null
  STATUS=$?
  KOV_PID=""
}

# 1. The token: 16 to 256 allowed characters, else status 1 with a message.
for token in short 'a b c d e f g h i j' "$(printf 'a%.0s' $(seq 1 257))"; do
  KOV_SERVE_TOKEN="$token" "$KOV_BIN" --serve=$(free_port) </dev/null >/dev/null 2>"$WORK/err"
  status=$?
  if [ "$status" = 1 ] && grep -q KOV_SERVE_TOKEN "$WORK/err"; then ok "token '${token:0:12}': status 1, $(head -c 70 "$WORK/err")"; else
    bad "token '${token:0:12}': status $status"; cat "$WORK/err"; fi
done

# 2. --serve forms: a port alone is loopback; a message names the wrong part.
"$KOV_BIN" --serve=:8080 </dev/null 2>"$WORK/err"
status=$?
if [ "$status" = 2 ] && grep -q "address" "$WORK/err"; then ok "--serve=:8080: status 2, $(cat "$WORK/err")"; else bad "--serve=:8080: status $status"; fi
PORT=$(free_port)
alone --serve="$PORT"
if listening "$PORT" && grep -q "browser view at http://127.0.0.1:$PORT/?token=$KOV_SERVE_TOKEN" "$WORK/err"; then
  ok "--serve=$PORT: loopback, port $PORT"; else bad "--serve=$PORT"; cat "$WORK/err"; fi

# 3. SIGPIPE from outside ends kov as every ending signal does: by the signal, 128 + 13.
kill -PIPE "$KOV_PID"
if gone_within 3 && [ "$STATUS" = 141 ]; then ok "kill -PIPE: kov ends with status 141"; else bad "kill -PIPE: status $STATUS"; fi

# 4. Every interface: the machine's own addresses, each one this machine can bind.
PORT=$(free_port)
alone --serve="0.0.0.0:$PORT"
listening "$PORT"
hosts=$(sed -n 's|.*browser view at http://\([^:/]*\):.*|\1|p' "$WORK/err")
if [ -n "$hosts" ] && ! grep -q "ADDRESS" "$WORK/err" &&
  python3 -c 'import socket,sys
for h in sys.argv[1:]: socket.socket().bind((h, 0))' $hosts; then
  ok "--serve=0.0.0.0: the machine's addresses: $(echo $hosts)"; else bad "--serve=0.0.0.0"; cat "$WORK/err"; fi
kill -TERM "$KOV_PID"; gone_within 3

# slow_clients PORT: 300 slow clients without the token from 127.0.0.3 (for at most 60 s),
# waited for until all of them are connected (at most 20 s).
slow_clients() {
  python3 "$HERE/slow_clients.py" "$1" 300 60 127.0.0.3 >"$WORK/slow" &
  SLOW_PID=$!
  for _ in $(seq 1 200); do
    grep -q "held 300" "$WORK/slow" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# 5. 300 slow clients from one address, beyond its share: a page from another address
#    still comes with the token, and SIGTERM ends kov at once.
PORT=$(free_port)
alone --serve="$PORT"
listening "$PORT"
slow_clients "$PORT" || bad "the slow clients never connected"
if python3 -c "
import socket
s = socket.create_connection(('127.0.0.1', $PORT), timeout=5, source_address=('127.0.0.2', 0))
s.sendall(b'GET /?token=$KOV_SERVE_TOKEN HTTP/1.1\r\nHost: x\r\n\r\n')
data = b''
while b'</html>' not in data:
    b = s.recv(65536)
    if not b: break
    data += b
raise SystemExit(0 if b'</html>' in data else 1)"; then ok "300 slow clients: the page with the token comes"; else bad "300 slow clients: no page"; fi
kill -TERM "$KOV_PID"
if gone_within 3 && [ "$STATUS" = 0 ]; then ok "300 slow clients: SIGTERM ends kov in $ENDED s, status 0"; else
  bad "300 slow clients: SIGTERM (status $STATUS)"; fi

# 6. Beside the terminal (tmux), the same clients: Q ends kov at once.
PORT=$(free_port)
tmux new-session -d -s "$SESSION" -x 80 -y 25 \
  "cd '$WORK' && env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN -u KOV KOV_SERVE_TOKEN=$KOV_SERVE_TOKEN '$KOV_BIN' --serve=$PORT 2>'$WORK/err'; echo \$? >'$WORK/status'; sleep 30"
listening "$PORT"
KOV_PID=$(pgrep -f -n -- "--serve=$PORT")
kill "$SLOW_PID" 2>/dev/null; wait "$SLOW_PID" 2>/dev/null
slow_clients "$PORT" || bad "the slow clients never connected"
tmux send-keys -t "$SESSION" q
if gone_within 3 && [ "$(cat "$WORK/status" 2>/dev/null)" = 0 ]; then ok "300 slow clients: Q ends kov in $ENDED s, status 0"; else
  bad "300 slow clients: Q ($STATUS)"; tmux capture-pane -p -t "$SESSION" | tail -3; fi
KOV_PID=""

# 7. Keys from the page: the clock screen's list; Esc refused by default, and with
#    --serve-control=all it ends kov as the keyboard's Esc does.
# post_key PORT KEY: the status of POST /key.
post_key() {
  python3 -c "
import http.client, sys
c = http.client.HTTPConnection('127.0.0.1', $1, timeout=5)
c.request('POST', '/key?token=$KOV_SERVE_TOKEN', 'key=$2', {'Content-Type': 'application/x-www-form-urlencoded'})
print(c.getresponse().status)"
}
# keys_of PORT: the key list, once the clock screen offers it (at most 5 s).
keys_of() {
  for _ in $(seq 1 50); do
    list=$(python3 -c "
import urllib.request
print(urllib.request.urlopen('http://127.0.0.1:$1/keys?token=$KOV_SERVE_TOKEN', timeout=5).read().decode())")
    case "$list" in *'"screen":"clock"'*) echo "$list"; return 0 ;; esac
    sleep 0.1
  done
  echo "$list"
  return 1
}
PORT=$(free_port)
alone --serve="$PORT"
listening "$PORT"
list=$(keys_of "$PORT")
status=$(post_key "$PORT" esc)
if [[ "$list" == *'"key":"f9"'* && "$list" != *'"key":"esc"'* && "$status" = 403 ]] && kill -0 "$KOV_PID"; then
  ok "--serve-control=keys: $list; Esc refused (403)"; else bad "--serve-control=keys: $list, Esc $status"; fi
kill -TERM "$KOV_PID"; gone_within 3
PORT=$(free_port)
alone --serve="$PORT" --serve-control=all
listening "$PORT"
list=$(keys_of "$PORT")
status=$(post_key "$PORT" esc)
if [ "$status" = 204 ] && gone_within 5 && [ "$STATUS" = 0 ]; then ok "--serve-control=all: Esc from the page ends kov, status 0"; else
  bad "--serve-control=all: Esc $status, kov $STATUS ($list)"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
