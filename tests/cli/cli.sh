#!/usr/bin/env bash
# kov's command line end to end: what goes to standard output and error, and the status.
set -u
unset KOV
KOV_BIN=$1
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
export ASAN_OPTIONS=verify_asan_link_order=0
. "$(dirname "${BASH_SOURCE[0]}")/../support/faketime.sh"
passed=0 failed=0
ok() { echo "ok - $1"; passed=$((passed + 1)); }
bad() { echo "FAILED - $1"; failed=$((failed + 1)); }

# run ARGS...: sets RC, OUT (stdout), ERR (stderr); no terminal, no display. The example
# files are found with -f only (the folder of the run holds none).
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY ${KOV:+KOV="$KOV"} "$KOV_BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  RC=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}
# The same with KOV naming the example data (-f names are looked up there).
run_data() { KOV="$SRC/data" run "$@"; }

run --help
if [ $RC -eq 0 ] && grep -q -- '--table=FROM,TO,STEP' <<<"$OUT" && [ -z "$ERR" ]; then ok "--help"; else bad "--help ($RC)"; fi
widest=$(awk '{ if (length($0) > w) w = length($0) } END { print w }' <<<"$OUT")
named=1
for v in KOV KOV_SCREEN KOV_PRINTER KOV_SIXEL KOV_SERVE_TOKEN; do grep -q "^  $v " <<<"$OUT" || named=0; done
if [ "$widest" -le 80 ] && [ $named -eq 1 ] && grep -q 'KOV=.* kov -fworld.obs' <<<"$OUT" && grep -q 'marker, 1 to 13 (without -s: a single dot' <<<"$OUT"
then ok "--help: at most 80 columns ($widest), the variables, the example sites, -s's default"
else bad "--help: $widest columns, variables named $named"; fi
# The man page: each variable once, and every long option of --help.
page=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH FILES/p' "$SRC/docs/kov.1")
twice=$(grep -o '^\.BR\? [A-Z_]*' <<<"$page" | sort | uniq -d)
if [ -z "$twice" ] && grep -q 'force\\-terminal' "$SRC/docs/kov.1"; then ok "man page: each variable once, --force-terminal"
else bad "man page: twice [$twice]"; fi
run --version
if [ $RC -eq 0 ] && [ "$(head -1 <<<"$OUT")" = "kov 1.41" ] && [ "$(wc -l <<<"$OUT")" -eq 2 ]; then ok "--version"; else bad "--version"; fi

for args in "--frobnicate" "--once=1" "--at" "--at=soon" "--site=" "--clock=sundial" "--table=2026-12-21 18:00,x,5" \
            "--serve=nowhere"; do
  run "$args"
  if [ $RC -eq 2 ] && [ -z "$OUT" ] && [ "$(wc -l <<<"$ERR")" -eq 1 ] && grep -q '^kov: ' <<<"$ERR"; then
    ok "bad long option '$args': one line, status 2, nothing drawn"
  else
    bad "bad long option '$args' ($RC, out [$OUT], err [$ERR])"
  fi
done

run -s99 --once
if [ $RC -eq 2 ] && [ "$OUT" = "-s のパラメータに誤りがあります." ]; then ok "-s99: the -s message, status 2"; else bad "-s99 ($RC [$OUT])"; fi
run -f --once
if [ $RC -eq 2 ] && [ "$OUT" = "-f のパラメータに誤りがあります." ]; then ok "-f without a name: status 2"; else bad "-f ($RC [$OUT])"; fi
run_data -fworld.obs --once
if [ $RC -eq 2 ] && grep -q -- '--site' <<<"$ERR"; then ok "several sites without --site: status 2 naming --site"; else bad "several sites ($RC [$ERR])"; fi
run_data -fworld.obs --site=99 --once
if [ $RC -eq 2 ] && [ "$(wc -l <<<"$ERR")" -eq 1 ]; then ok "--site=99: status 2"; else bad "--site=99 ($RC [$ERR])"; fi
run -x --once --json
if [ $RC -eq 0 ] && [ "$ERR" = "パラメーターがちがいます．" ] && [ "${OUT:0:1}" = "{" ]; then ok "a bad short option's message on standard error"; else bad "-x --once ($RC [$ERR])"; fi

# One UT instant, machines in different zones: the same read-out, for the site's zone time.
EPOCH=$(date -u -d '2026-07-15 01:55:00' +%s)
reference=""
same=1
for tz in UTC Asia/Tokyo America/New_York Europe/London Asia/Kolkata; do
  local_time=$(TZ=$tz date -d "@$EPOCH" '+%Y-%m-%d %H:%M:%S')
  out=$(env TZ=$tz KOV="$SRC/data" LD_PRELOAD="$LIBFAKETIME" FAKETIME="@$local_time" "$KOV_BIN" -fworld.obs --site=Quito --once 2>&1 | grep -v '^ut:\|^zoneTime:\|Sidereal\|HourAngle\|localSidereal:\|finderHourAngle:\|azimuth\|altitude')
  zone=$(env TZ=$tz LD_PRELOAD="$LIBFAKETIME" FAKETIME="@$local_time" "$KOV_BIN" --once | grep '^zoneTime:' | cut -c11-26)
  [ "$zone" = "2026-07-15T10:55" ] || same=0
  [ -z "$reference" ] && reference=$out
  [ "$out" = "$reference" ] || same=0
done
if [ $same -eq 1 ]; then ok "TZ changes nothing: zone time UT + 9 for the default site in every zone"; else bad "TZ changes the read-out"; fi

# --clock=local: the process's local time is the zone time.
out=$(env TZ=America/New_York LD_PRELOAD="$LIBFAKETIME" FAKETIME='@2026-07-15 08:00:00' "$KOV_BIN" --clock=local --once | grep '^zoneTime:')
if [ "${out:0:26}" = "zoneTime: 2026-07-15T08:00" ]; then ok "--clock=local takes the local time"; else bad "--clock=local [$out]"; fi

run_data --at='2026-12-21 03:47' -fworld.obs --site=Quito --once
if grep -qx 'altitude: -0:58:22' <<<"$OUT" && grep -qx 'ut: 2026-12-21T08:47:00Z' <<<"$OUT"; then ok "--at in zone time, Quito's altitude"; else bad "--at Quito [$OUT]"; fi
run --table='2026-12-21 18:00,2026-12-22 06:00,30' --json
if [ $RC -eq 0 ] && [ "$(wc -l <<<"$OUT")" -eq 25 ]; then ok "--table --json: 25 lines"; else bad "--table ($RC)"; fi

# The years of each star-place model: a time the model cannot serve is refused with the
# range (and --precise named), never called "not a time"; --precise takes them.
run --at='2150-06-01 00:00' --once
if [ $RC -eq 2 ] && [ -z "$OUT" ] && [ "$(wc -l <<<"$ERR")" -eq 1 ] && grep -q -- '1900 to 2100.*--precise' <<<"$ERR"; then
  ok "--at past the 1992 model: status 2 naming --precise"; else bad "--at 2150 ($RC [$ERR])"; fi
run --at='2150-06-01 00:00' --once --precise
if [ $RC -eq 0 ] && grep -qx 'model: precise' <<<"$OUT"; then ok "--precise serves 2150"; else bad "--precise 2150 ($RC [$ERR])"; fi
run --table='2100-12-31 00:00,2101-01-01 00:00,60'
if [ $RC -eq 2 ] && grep -q -- '--precise' <<<"$ERR"; then ok "--table past 2100: status 2"; else bad "--table 2101 ($RC [$ERR])"; fi
run --at='2250-01-01 00:00' --precise --once
if [ $RC -eq 2 ] && grep -q '1900 to 2199' <<<"$ERR" && ! grep -q 'not a time' <<<"$ERR"; then
  ok "a well-formed time past 2199 names the range"; else bad "--at 2250 ($RC [$ERR])"; fi
out=$(LD_PRELOAD="$LIBFAKETIME" FAKETIME='@2101-03-01 12:00:00' "$KOV_BIN" --once 2>&1); rc=$?
if [ $rc -eq 2 ] && grep -q -- 'the clock reads 2101-03-01.*--precise' <<<"$out"; then
  ok "a system clock past 2100 with the 1992 model: status 2 naming --precise"; else bad "clock 2101 ($rc [$out])"; fi

# A table streams: the first row comes at once however long the range, in constant memory.
start=$(date +%s%N)
first=$(timeout 10 sh -c "\"$KOV_BIN\" --table='1900-01-01 00:00,2100-12-31 23:59,1' | head -2 | tail -1")
took=$((($(date +%s%N) - start) / 1000000))
if [ "${first:0:10}" = "福島の裏磐梯の浄土平" ] && [ $took -lt 3000 ]; then ok "a long table piped into head ends at once (${took} ms)"
else bad "a long table into head (${took} ms [$first])"; fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
