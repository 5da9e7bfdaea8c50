#!/usr/bin/python3
"""The yardstick of `kov --table --precise`: a plain Python loop that calls ERFA's one-call
reduction (pyerfa's atco13, Debian package python3-erfa) once a minute for Polaris at the
built-in site and prints one CSV line per minute.

    bench/atco13_loop.py 2026-12-01 7    # seven days from 2026-12-01 00:00 UT
"""
import math
import sys

import erfa

year, month, day = (int(x) for x in sys.argv[1].split("-"))
days = int(sys.argv[2])
ra = math.radians((2 + 31 / 60 + 49.09456 / 3600) * 15)
dec = math.radians(89 + 15 / 60 + 50.7923 / 3600)
mas = math.radians(1 / 3600 / 1000)
lon, lat, height = math.radians(140.25778), math.radians(37.72), 1580.0
out = sys.stdout
out.write("ut,finderHourAngleHours,polarDistanceArcmin,azimuthDeg,altitudeDeg\n")
for minute in range(days * 1440):
    utc1, utc2 = erfa.dtf2d("UTC", year, month, day, minute // 60 % 24, minute % 60, 0.0)
    utc2 += minute // 1440
    aob, zob, hob, dob, rob, eo = erfa.atco13(ra, dec, 44.48 * mas / math.cos(dec), -11.85 * mas, 7.54e-3, -16.42,
                                              utc1, utc2, 0.0, lon, lat, height, 0.0, 0.0, 0.0, 10.0, 0.5, 0.55)
    out.write("%d,%.7f,%.6f,%.6f,%.6f\n" % (minute, (math.degrees(hob) / 15 + 12) % 24,
                                            (90 - math.degrees(dob)) * 60, math.degrees(aob), 90 - math.degrees(zob)))
