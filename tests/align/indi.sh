#!/usr/bin/env bash
# kov takes a frame from an INDI camera: indiserver with its CCD simulator on a port of
# its own, kov --align --once with --camera=indi:...; the frame must arrive (the simulator
# draws no catalogue stars here, so it does not solve: status 1 with the reason).
set -euo pipefail
# The INDI client library keeps its devices' properties to the end of the process: under
# the sanitizers that is not counted as a leak of kov's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
kov="$1"
port=$((20000 + RANDOM % 20000))
log=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$log"' EXIT
# The local socket is abstract and named: one of its own, as other servers may run beside.
indiserver -p "$port" -u "/tmp/kov-indi-$port-$$" indi_simulator_ccd >"$log/server.txt" 2>&1 &
server=$!
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
status=0
"$kov" --align --once --json --camera="indi:127.0.0.1:$port" --exposure=0.5 --camera-scale=20 \
  >"$log/out.json" 2>"$log/err.txt" || status=$?
cat "$log/out.json" "$log/err.txt"
[ "$status" -eq 1 ] || { echo "FAIL: status $status, expected 1 (one frame, not two)"; exit 1; }
grep -q '"file": "CCD Simulator #1"' "$log/out.json" || { echo "FAIL: no frame from the simulator"; exit 1; }
grep -q '"timeFrom": "camera"' "$log/out.json" || { echo "FAIL: the frame has no instant"; exit 1; }
echo "PASS: a frame came from the INDI CCD simulator"
