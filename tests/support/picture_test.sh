# Sourced by the scripts that compare a front end's picture with kov-screenshot's rendering
# of the same command at the same instant (tests/xvfb/xvfb.sh, tests/web/browser.sh):
#   . picture_test.sh KOV KOV-SCREENSHOT XVFB-PICTURE OUT-DIR -- TOOL...
# Sets KOV_BIN, SCREENSHOT, PICTURE, OUT (absolute), AT (the machine's local time under
# faketime, TZ=Asia/Tokyo), AT_UT (the same instant in UT), LIBFAKETIME, and WORK (a fresh
# folder with north/ and south/south.obs, a one-site southern file); exits 77 when one of
# the TOOLs is missing. Defines ok and bad (the tally) and finish (prints it; fails if any
# failed). At exit it runs the script's own `cleanup`, when it has one, and removes WORK.
set -u
# A sanitizer build runs under faketime's preload, and the X, GL and browser libraries
# keep memory until the process ends: neither is the program's fault.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0"
. "$(dirname "${BASH_SOURCE[0]}")/faketime.sh"
KOV_BIN=$(readlink -f "$1")
SCREENSHOT=$(readlink -f "$2")
PICTURE=$(readlink -f "$3")
OUT=$(readlink -f "$4")
shift 4
[ "${1:-}" = "--" ] && shift
AT="2026-12-20 22:00:00"
AT_UT="2026-12-20 13:00:00Z"
for tool in "$@"; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
WORK=$(mktemp -d)
picture_test_exit() {
  if declare -F cleanup >/dev/null; then cleanup; fi
  rm -rf "$WORK"
}
trap picture_test_exit EXIT
trap 'exit 1' INT TERM HUP
mkdir -p "$WORK/north" "$WORK/south" "$OUT"
printf 'Sutherland,20.81E,32.38S,1798,+02.00\r\n' >"$WORK/south/south.obs"
passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok - $1"; }
bad() { failed=$((failed + 1)); echo "FAILED - $1"; }
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
