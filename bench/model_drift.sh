#!/usr/bin/env bash
# How far the 1992 formulas' finder hour angle, and with it the clock position and the
# transit times, stand from the precise model's over one year, every six hours, for
# Polaris (浄土平, the built-in site) and sigma Octantis (Sydney).
#   bench/model_drift.sh build/release/kov [YEAR]
set -euo pipefail
kov="$1"
year="${2:-2026}"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
range="--table=$year-01-01 00:00Z,$year-12-31 18:00Z,360"
for site in north south; do
  case $site in
    north) where=() ;;
    south) where=(--site=33.87S,151.21E,58 --zone=Australia/Sydney) ;;
  esac
  "$kov" --no-config "${where[@]}" --reticle=clock "$range" --json >"$d/$site-1992"
  "$kov" --no-config "${where[@]}" --reticle=clock "$range" --json --precise >"$d/$site-precise"
done
python3 - "$d" <<'PY'
import json, sys
d = sys.argv[1]
for site, star in (("north", "Polaris"), ("south", "sigma Octantis")):
    old = [json.loads(l) for l in open(f"{d}/{site}-1992")]
    new = [json.loads(l) for l in open(f"{d}/{site}-precise")]
    ha = [((a["finderHourAngleHours"] - b["finderHourAngleHours"] + 12) % 24 - 12) * 60 for a, b in zip(old, new)]
    dial = [abs((a["clockAngleDeg"] - b["clockAngleDeg"] + 180) % 360 - 180) for a, b in zip(old, new)]
    print(f"{star}: 1992 finder hour angle minus precise {min(ha):+.1f} to {max(ha):+.1f} min of time "
          f"(positive: its transits come that much early), clock position {min(dial):.2f} to {max(dial):.2f} deg apart, {len(ha)} instants")
PY
