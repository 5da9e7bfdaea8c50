#!/usr/bin/env bash
# Lines a second of kov --table (one month at one minute, CSV) and of kov --table --precise
# against a plain Python loop calling ERFA's atco13 once a minute (bench/atco13_loop.py,
# Debian package python3-erfa), both over the same week, run in turns; the median of RUNS
# pairs and the ratio. Usage: bench/table_rate.sh build/release/kov [RUNS]
set -eu
KOV=$1
RUNS=${2:-5}
HERE=$(dirname "$0")
# seconds COMMAND...: the wall time of one run, output thrown away.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", (e - s) / 1e9 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
month=44641 week=10081
plain=() precise=() python=() ratio=()
for _ in $(seq "$RUNS"); do
  plain+=("$(seconds "$KOV" --table='2026-12-01 00:00,2026-12-31 23:59,1')")
  k=$(seconds "$KOV" --precise --table='2026-12-01 00:00Z,2026-12-07 23:59Z,1')
  p=$(seconds /usr/bin/python3 "$HERE/atco13_loop.py" 2026-12-01 7)
  precise+=("$k") python+=("$p") ratio+=("$(awk -v p="$p" -v k="$k" 'BEGIN { printf "%.2f\n", p / k }')")
done
p=$(printf '%s\n' "${plain[@]}" | median)
k=$(printf '%s\n' "${precise[@]}" | median)
y=$(printf '%s\n' "${python[@]}" | median)
r=$(printf '%s\n' "${ratio[@]}" | median)
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%d lines/s (%d lines in %.3f s)\n", n / s, n, s }'; }
echo "kov --table:            $(rate $month "$p")"
echo "kov --table --precise:  $(rate $week "$k")"
echo "python loop of atco13:  $(rate $week "$y")"
echo "precise table / python: ${r} x (median of $RUNS pairs)"
