# indiserver for the tests, on a free port of its own: sourced as
# `. tests/support/indi_server.sh`, then `start_indiserver LOG DRIVER...` sets PORT and
# SERVER (its process id), or fails when no port could be had. Other servers may run
# beside, and a port free when it was picked can be taken before indiserver binds it: then
# indiserver ends at once and another port is tried.
start_indiserver() {
  local log="$1" try
  shift
  for try in 1 2 3 4 5; do
    PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("", 0)); print(s.getsockname()[1])')
    # The local socket is abstract and named: one of its own too.
    indiserver -p "$PORT" -u "/tmp/kov-indi-$PORT-$$" "$@" >"$log" 2>&1 &
    SERVER=$!
    # Until this server listens on the port (not merely someone), or it has ended.
    while kill -0 "$SERVER" 2>/dev/null; do
      case "$(ss -Hltnp "sport = :$PORT" 2>/dev/null)" in *"pid=$SERVER,"*) return 0 ;; esac
      sleep 0.1
    done
    wait "$SERVER" 2>/dev/null || true
    SERVER=
    echo "indiserver did not start on port $PORT (try $try): $(tail -1 "$log")" >&2
  done
  return 1
}
