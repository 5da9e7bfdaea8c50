#!/usr/bin/env bash
# Lines a second of kov --table (one month at one minute: CSV and JSON) and of kov --table
# --precise against a plain Python loop calling ERFA's atco13 once a minute
# (bench/atco13_loop.py, Debian package python3-erfa), both over the same week, run in
# turns; the median of RUNS pairs and the ratio. With a second kov (OTHER, an earlier build
# say), each table is timed for both in turns, and the rates are compared.
# Usage: bench/table_rate.sh build/release/kov [RUNS] [OTHER]
set -eu
KOV=$1
RUNS=${2:-5}
OTHER=${3:-}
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
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%d lines/s (%d lines in %.3f s)\n", n / s, n, s }'; }
month=44641 week=10081
MONTH='--table=2026-12-01 00:00,2026-12-31 23:59,1'
WEEK='--table=2026-12-01 00:00Z,2026-12-07 23:59Z,1'
plain=() json=() precise=() python=() ratio=()
oplain=() ojson=() oprecise=()
for _ in $(seq "$RUNS"); do
  plain+=("$(seconds "$KOV" "$MONTH")")
  json+=("$(seconds "$KOV" --json "$MONTH")")
  k=$(seconds "$KOV" --precise "$WEEK")
  p=$(seconds /usr/bin/python3 "$HERE/atco13_loop.py" 2026-12-01 7)
  precise+=("$k") python+=("$p") ratio+=("$(awk -v p="$p" -v k="$k" 'BEGIN { printf "%.2f\n", p / k }')")
  if [ -n "$OTHER" ]; then
    oplain+=("$(seconds "$OTHER" "$MONTH")")
    ojson+=("$(seconds "$OTHER" --json "$MONTH")")
    oprecise+=("$(seconds "$OTHER" --precise "$WEEK")")
  fi
done
p=$(printf '%s\n' "${plain[@]}" | median)
j=$(printf '%s\n' "${json[@]}" | median)
k=$(printf '%s\n' "${precise[@]}" | median)
y=$(printf '%s\n' "${python[@]}" | median)
r=$(printf '%s\n' "${ratio[@]}" | median)
echo "kov --table:            $(rate $month "$p")"
echo "kov --table --json:     $(rate $month "$j")"
echo "kov --table --precise:  $(rate $week "$k")"
echo "python loop of atco13:  $(rate $week "$y")"
echo "precise table / python: ${r} x (median of $RUNS pairs)"
if [ -n "$OTHER" ]; then
  op=$(printf '%s\n' "${oplain[@]}" | median)
  oj=$(printf '%s\n' "${ojson[@]}" | median)
  ok=$(printf '%s\n' "${oprecise[@]}" | median)
  echo "other --table:          $(rate $month "$op")"
  echo "other --table --json:   $(rate $month "$oj")"
  echo "other --table --precise: $(rate $week "$ok")"
  awk -v a="$op" -v b="$p" -v c="$oj" -v d="$j" -v e="$ok" -v f="$k" \
    'BEGIN { printf "this / other, lines a second: plain %.2f x, json %.2f x, precise %.2f x\n", a / b, c / d, e / f }'
fi
