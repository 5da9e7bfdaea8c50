#!/usr/bin/env bash
# The built kov's sites and zones end to end: standard output and error, and the status.
set -u
unset KOV
KOV_BIN=$1
SRC=$2
WORK=$(mktemp -d)
GPSFAKE_PID=
cleanup() {
  [ -n "$GPSFAKE_PID" ] && kill "$GPSFAKE_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK"
export ASAN_OPTIONS=verify_asan_link_order=0
export XDG_CONFIG_HOME="$WORK/config"  # no user's kov.conf plays a part
passed=0 failed=0
ok() { echo "ok - $1"; passed=$((passed + 1)); }
bad() { echo "FAILED - $1"; failed=$((failed + 1)); }
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$KOV_BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  RC=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}
value() { sed -n "s/^$1: //p" <<<"$OUT"; }

# Zone names with summer time, from coordinates.
run --site=51.4769N,0.0015W,46 --zone=Europe/London --at='2026-07-15 23:00' --once
if [ $RC -eq 0 ] && [ "$(value ut)" = "2026-07-15T22:00:00Z" ] && [ "$(value utOffsetMinutes)" = 60 ]; then
  ok "Greenwich in London's summer time: 23:00 is 22:00 UT"; else bad "London ($RC [$OUT] [$ERR])"; fi
run --site=48.8363N,2.3364E,67 --zone=Europe/Paris --at='2026-07-15 23:00' --once
if [ $RC -eq 0 ] && [ "$(value ut)" = "2026-07-15T21:00:00Z" ]; then ok "Paris in summer: 21:00 UT"; else bad "Paris ($RC [$OUT])"; fi

# Without --zone a coordinate site takes the machine's zone, as the C library reads it.
for case in "Europe/Paris 2026-07-15T21:00:00Z" "America/New_York 2026-07-16T03:00:00Z" "UTC 2026-07-15T23:00:00Z"; do
  set -- $case
  OUT=$(TZ=$1 "$KOV_BIN" --site=48.8363N,2.3364E --at='2026-07-15 23:00' --once 2>&1)
  if [ "$(value ut)" = "$2" ]; then ok "TZ=$1: the machine's zone"; else bad "TZ=$1 [$OUT]"; fi
done

for args in "--serve" "--serve=8080 --json" "--site=91N,0E" "--site=51.4769N,0.0015W,99999" "--site=1,2,3,4" "--zone=Mars/Olympus" "--zone=+15:00"; do
  run $args --once
  if [ $RC -eq 2 ] && [ -z "$OUT" ] && [ "$(wc -l <<<"$ERR")" -eq 1 ]; then ok "$args: one line, status 2"
  else bad "$args ($RC [$OUT] [$ERR])"; fi
done

# Coordinates keep what was typed, in the forms people write them.
for case in "-33.87,151.21|-33.87|151.21" "51.4769N,0.0015W|51.4769|-0.0015" "-33.87 151.21|-33.87|151.21" \
  "51°28'N 0°0'5\"W|51.466667|-0.0013888889" "51:28:36N,0:0:5.4W|51.476665|-0.0015" "N51.4769,W0.0015|51.4769|-0.0015"; do
  IFS='|' read -r typed lat lon <<<"$case"
  run "--site=$typed" --at='2026-07-15 23:00' --once
  if [ $RC -eq 0 ] && [ "$(value latitude)" = "$lat" ] && [ "$(value longitude)" = "$lon" ]; then
    ok "--site='$typed': $lat, $lon"; else bad "--site='$typed' ($RC [$(value latitude) $(value longitude)] [$ERR])"; fi
done
KOV="$SRC/data" run -fworld.obs '--site=51.4N 200E' --once
if [ $RC -eq 2 ] && grep -q "no site of that name.*nor is it coordinates: .*longitude must be" <<<"$ERR" && [ "$(wc -l <<<"$ERR")" -eq 1 ]; then
  ok "neither a name nor coordinates: both said"; else bad "name or coordinates ($RC [$ERR])"; fi

# A site file with a zone name, a blank in a name, a UTF-8 name.
printf 'My Garden,0.1278W,51.5074N,11,+00.00\nParis,2.3364E,48.8363N,67,Europe/Paris\nZürich,8.5417E,47.3769N,408,Europe/Zurich\n' >"$WORK/my sites.obs"
run --file="$WORK/my sites.obs" --site=paris --at='2026-07-15 23:00' --once
if [ $RC -eq 0 ] && [ "$(value ut)" = "2026-07-15T21:00:00Z" ] && grep -q "my sites.obs:1: .*blank inside the name" <<<"$ERR"; then
  ok "--file with a blank inside a name: line 1 told, Paris by its zone name"; else bad "my sites ($RC [$OUT] [$ERR])"; fi
run --file="$WORK/my sites.obs" --site=zurich --once --json
if [ $RC -eq 0 ] && grep -q '"site": "Zürich"' <<<"$OUT"; then ok "--site=zurich finds Zürich"; else bad "zurich ($RC [$OUT])"; fi

# One bad line: named as file:line and left out; the good ones serve.
printf 'Tokyo,139.7E,35.7N,40,+09.00\nOsaka,135.5E,34.7N,99999,+09.00\nC\nA,10E,20N\n' >"$WORK/jp.obs"
run --file="$WORK/jp.obs" --at='2026-07-15 23:00' --once
if [ $RC -eq 0 ] && [ "$(value site)" = Tokyo ] && grep -q "^kov: $WORK/jp.obs:2: the elevation '99999'" <<<"$ERR" &&
  grep -q "^kov: $WORK/jp.obs:3: the line ends after the name" <<<"$ERR" && grep -q "^kov: $WORK/jp.obs:4: the line ends after the latitude" <<<"$ERR"; then
  ok "bad and short lines named by file:line, the good one serves"; else bad "bad lines ($RC [$OUT] [$ERR])"; fi
for args in -fnothere.obs "--file=$WORK/none.obs"; do
  run "$args" --once
  if [ $RC -eq 1 ] && [ -z "$OUT" ] && [ "$(wc -l <<<"$ERR")" -eq 1 ] && grep -qi "none.obs: \|nothere.obs: " <<<"$ERR"; then
    ok "$args --once: one line names the file"; else bad "$args --once ($RC [$ERR])"; fi
done

# Names as people type them; a missing file told first.
for name in quito 'New York' 'new_york'; do
  KOV="$SRC/data" run -fworld.obs "--site=$name" --once
  if [ $RC -eq 0 ] && [ -n "$(value site)" ]; then ok "--site='$name'"; else bad "--site='$name' ($RC [$ERR])"; fi
done
# The example sites that keep summer time follow their zone.
for site in New_York:2026-07-15:-240 New_York:2026-01-15:-300 Cerro_Tololo:2026-12-15:-180 Paris:2026-07-15:120; do
  IFS=: read -r name day minutes <<<"$site"
  KOV="$SRC/data" run -fworld.obs "--site=$name" --at="$day 12:00" --once
  if [ $RC -eq 0 ] && [ "$(value utOffsetMinutes)" = "$minutes" ]; then ok "$name on $day: UT offset $minutes"
  else bad "$name on $day ($RC [$(value utOffsetMinutes)] [$ERR])"; fi
done
run --site=Quito --once
if [ $RC -eq 2 ] && grep -q "only the built-in default site" <<<"$ERR"; then ok "no file: only the built-in site, said"; else bad "no file ($RC [$ERR])"; fi
run -fNOFILE --once
if [ $RC -eq 1 ] && [ -z "$OUT" ] && grep -q "^kov: NOFILE: " <<<"$ERR"; then ok "-fNOFILE --once: named, status 1, no values"
else bad "-fNOFILE --once ($RC [$OUT] [$ERR])"; fi
run -fNOFILE --site=Quito --table='2026-07-15 20:00,2026-07-15 21:00,30'
if [ $RC -eq 1 ] && [ "$(head -1 <<<"$ERR" | cut -c1-13)" = "kov: NOFILE: " ]; then ok "-fNOFILE --table: the file named first"
else bad "-fNOFILE --table ($RC [$ERR])"; fi

# kov.conf: before the command line, which wins; --no-config; a bad line.
mkdir -p "$WORK/config/kov"
printf '# my mount\nsite=-33.87,151.21,58\nzone=Australia/Sydney\n' >"$WORK/config/kov/kov.conf"
run --at='2026-07-15 23:00' --once
if [ $RC -eq 0 ] && [ "$(value site)" = "33.8700S 151.2100E" ] && [ "$(value utOffsetMinutes)" = 600 ]; then
  ok "kov.conf applied"; else bad "kov.conf ($RC [$OUT] [$ERR])"; fi
run --site=51.4769N,0.0015W --zone=Europe/London --at='2026-07-15 23:00' --once
if [ "$(value utOffsetMinutes)" = 60 ]; then ok "the command line wins over kov.conf"; else bad "command line wins [$OUT]"; fi
run --no-config --at='2026-07-15 23:00' --once
if [ $RC -eq 0 ] && [ "$(value utOffsetMinutes)" = 540 ]; then ok "--no-config: kov.conf ignored"; else bad "--no-config ($RC [$OUT])"; fi
printf 'lang=en\nprecise\n' >"$WORK/config/kov/kov.conf"
run --at='2026-07-15 23:00' --once
if [ $RC -eq 0 ] && [ "$(value model)" = precise ]; then ok "kov.conf takes every long option (lang=, precise)"; else bad "lang= in kov.conf ($RC [$ERR])"; fi
printf 'site=1\nprecise\nsight=2\n' >"$WORK/config/kov/kov.conf"
run --once
if [ $RC -eq 2 ] && [ "$ERR" = "kov: $WORK/config/kov/kov.conf:3: unknown option --sight; see kov --help" ]; then
  ok "a bad line of kov.conf: file and line, status 2"; else bad "bad kov.conf ($RC [$ERR])"; fi
# As people write kov.conf: a byte-order mark, blanks around '=', ~/ in file=; the command
# line replaces the file's conflicting option; a one-shot option has no place in the file.
printf 'Home,139.7E,35.7N,40,+09.00\n' >"$WORK/home.obs"
printf '\xEF\xBB\xBFfile = ~/home.obs\nzone = Europe/London\n' >"$WORK/config/kov/kov.conf"
HOME=$WORK run --at='2026-07-15 23:00' --once
if [ $RC -eq 0 ] && [ "$(value site)" = Home ] && [ "$(value utOffsetMinutes)" = 60 ]; then
  ok "kov.conf with a byte-order mark, blanks and ~/"; else bad "kov.conf BOM ($RC [$OUT] [$ERR])"; fi
HOME=$WORK run --clock=local --once  # the file's own offset, not London's
if [ $RC -eq 0 ] && [ "$(value utOffsetMinutes)" = 540 ]; then
  ok "--clock=local on the command line over zone= in kov.conf"; else bad "--clock=local over kov.conf ($RC [$OUT] [$ERR])"; fi
run --zone=Europe/London --clock=local --once
if [ $RC -eq 2 ] && [ "$ERR" = "kov: --zone and --clock=local cannot be used together" ]; then
  ok "both on the command line: refused naming both, status 2"; else bad "both on the command line ($RC [$ERR])"; fi
printf 'precise\nonce\n' >"$WORK/config/kov/kov.conf"
run --at='2026-07-15 23:00' --site=1
if [ $RC -eq 2 ] && [ "$ERR" = "kov: $WORK/config/kov/kov.conf:2: once makes a one-shot run and belongs on the command line, not in kov.conf" ]; then
  ok "once in kov.conf: refused with file:line"; else bad "once in kov.conf ($RC [$ERR])"; fi
rm -rf "$WORK/config"

# The GPS through gpsd, fed by gpsfake on a loopback port.
if ! command -v gpsfake >/dev/null || ! command -v gpsd >/dev/null; then
  echo "gpsfake or gpsd is not installed (Debian gpsd-clients, gpsd): the GPS checks are skipped"
else
  port=$((20000 + RANDOM % 20000))
  gpsfake -q -c 0.1 -P "$port" "$SRC/tests/fixtures/sites/greenwich.nmea" >"$WORK/gpsfake.log" 2>&1 &
  GPSFAKE_PID=$!
  run --site="gps:127.0.0.1:$port" --zone=Europe/London --at='2026-07-15 23:00' --once
  for _ in 1 2 3; do  # gpsfake may still be starting its gpsd
    [ $RC -eq 0 ] && break
    sleep 1
    run --site="gps:127.0.0.1:$port" --zone=Europe/London --at='2026-07-15 23:00' --once
  done
  if [ $RC -eq 0 ] && [ "$(value site)" = "51.4769N 0.0015W" ] && [ "$(value elevation)" = 46 ]; then
    ok "--site=gps: the receiver's position from gpsd"; else bad "gps ($RC [$OUT] [$ERR] $(cat "$WORK/gpsfake.log"))"; fi
  kill "$GPSFAKE_PID" 2>/dev/null
  wait "$GPSFAKE_PID" 2>/dev/null
  GPSFAKE_PID=
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
