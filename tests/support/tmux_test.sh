# The frame of the end-to-end scripts that drive the built kov in tmux: a tmux server of
# their own, a work folder removed at the end, the counts of checks, and waiting for a
# text on the pane. Sourced as `. tests/support/tmux_test.sh NAME`; the pane is "k".
SOCK="kov-$1-$$"
WORK=$(mktemp -d)
trap 'tmux -L "$SOCK" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
passed=0
failed=0

t() { tmux -L "$SOCK" "$@"; }
ok() { passed=$((passed + 1)); echo "ok - $1"; }
bad() { failed=$((failed + 1)); echo "FAILED - $1"; t capture-pane -p -t k 2>/dev/null | sed 's/^/    | /'; }
screen() { t capture-pane -p -t k; }
# Waits up to $2 seconds (default 5) until the pane shows the text $1.
wait_for() {
  local i
  for i in $(seq 1 $(( ${2:-5} * 10 ))); do
    screen 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to $1 seconds until the command $2... succeeds.
wait_until() {
  local i n=$(( $1 * 10 ))
  shift
  for i in $(seq 1 $n); do "$@" && return 0; sleep 0.1; done
  return 1
}
# A wait whose end the next checks need: running out of time is a failure of its own.
need() { "$@" || bad "waited in vain: $*"; }
