#!/usr/bin/env bash
# kov takes a frame from an INDI camera: indiserver with its CCD simulator on a port of
# its own, kov --align --once with --camera=indi:...; the frame must arrive (the simulator
# draws no catalogue stars here, so it does not solve: status 1 with the reason).
set -euo pipefail
# The INDI client library keeps its devices' properties to the end of the process: under
# the sanitizers that is not counted as a leak of kov's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
kov="$1"
log=$(mktemp -d)
server=
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }; rm -rf "$log"' EXIT
# The driver keeps its settings in ~/.indi: in the test's own folder, as other runs may
# go on beside.
export HOME="$log"
. "$(dirname "${BASH_SOURCE[0]}")/../support/indi_server.sh"
start_indiserver "$log/server.txt" indi_simulator_ccd
server=$SERVER
port=$PORT
status=0
"$kov" --align --once --json --camera="indi:127.0.0.1:$port" --exposure=0.5 --camera-scale=20 \
  >"$log/out.json" 2>"$log/err.txt" || status=$?
cat "$log/out.json" "$log/err.txt"
[ "$status" -eq 1 ] || { echo "FAIL: status $status, expected 1 (one frame, not two)"; exit 1; }
grep -q '"file": "CCD Simulator #1"' "$log/out.json" || { echo "FAIL: no frame from the simulator"; exit 1; }
grep -q '"timeFrom": "camera"' "$log/out.json" || { echo "FAIL: the frame has no instant"; exit 1; }
echo "PASS: a frame came from the INDI CCD simulator"
