#!/usr/bin/env bash
# A signal that ends kov while the solver works ends the solver's whole process group (its
# own group, which a terminal's Ctrl+C never reaches) and removes the scratch folder with
# the frame's copy. A stand-in solve-field starts a helper as the real one starts
# astrometry-engine, writes both process ids and waits; kov --align --once is sent
# SIGINT, SIGTERM and SIGHUP in turn.
#   signals.sh KOV RENDER_FRAMES
set -euo pipefail
set -m  # background jobs take SIGINT, as a terminal's foreground job does
kov="$1"
render="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/tmp" "$work/frames"
cat >"$work/bin/solve-field" <<FAKE
#!/usr/bin/env bash
sleep 600 &
echo "\$\$ \$!" >"$work/pids.tmp"
mv "$work/pids.tmp" "$work/pids"
wait
FAKE
chmod +x "$work/bin/solve-field"
"$render" "$work/frames" north 10 5 0 60 >/dev/null
fail=0
for sig in INT TERM HUP; do
  rm -f "$work/pids"
  PATH="$work/bin:$PATH" TMPDIR="$work/tmp" "$kov" --align --once --camera-scale=20 \
    "$work/frames/frame-1.fits" "$work/frames/frame-2.fits" >/dev/null 2>"$work/err.txt" &
  pid=$!
  for _ in $(seq 300); do [ -s "$work/pids" ] && break; sleep 0.1; done
  [ -s "$work/pids" ] || { echo "FAIL: the stand-in solver never started"; cat "$work/err.txt"; kill "$pid"; exit 1; }
  read -r solver helper <"$work/pids"
  kill -"$sig" "$pid"
  status=0
  wait "$pid" || status=$?
  expected=$((128 + $(kill -l "$sig")))
  if [ "$status" -ne "$expected" ]; then echo "FAIL: SIG$sig: status $status, expected $expected"; fail=1; fi
  for p in "$solver" "$helper"; do
    if kill -0 "$p" 2>/dev/null; then
      echo "FAIL: SIG$sig: process $p of the solver's group is still there"
      kill -KILL "$p" 2>/dev/null || true
      fail=1
    fi
  done
  if [ -n "$(ls -A "$work/tmp")" ]; then echo "FAIL: SIG$sig: left behind: $(ls "$work/tmp")"; fail=1; fi
  rm -rf "${work:?}/tmp/"*
  [ "$fail" -eq 0 ] && echo "PASS: SIG$sig ended kov ($status), the solver's group and its scratch folder"
done
exit "$fail"
