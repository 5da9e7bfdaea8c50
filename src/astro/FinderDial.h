#pragma once
// Where the reference star stands on a clock dial: a 12-hour dial with 0 at the top, read
// clockwise, as the finder shows it, and the calibration of a finder whose view is
// mirrored or turned against the one the program draws.
//
// Angles on the dial are degrees clockwise from the dial's 0, in [0, 360); hours on the
// dial are that angle / 30, in [0, 12).
#include <cstdint>
#include <functional>

#include "astro/Transit.h"

namespace kov {

// A finder that differs from the drawn one. The sky seen through it (every star) is
// first mirrored in the dial's 0-6 line (a dial angle a becomes -a), then turned
// clockwise by rotationDeg. The engraving itself (dial, rings, labels) is not moved.
struct FinderCalibration {
  float rotationDeg = 0;  // degrees, clockwise positive
  bool mirror = false;
  bool identity() const { return rotationDeg == 0 && !mirror; }
};

// The dial angle, degrees clockwise from 0, of a finder hour angle f (hours): north
// (12 - f/2) mod 12, south (f/2) mod 12, as hours of the dial; at the star's upper
// transit (f = 12) it stands at 6:00.
double dialAngleOfFinderHourAngle(double finderHourAngleHours, bool southern);
// The calibrated dial angle of an uncalibrated one.
double calibratedDialAngle(double dialAngleDeg, const FinderCalibration& calibration);
// A point of the sky picture in the dial's frame (x right, y up, origin at the pole),
// calibrated as the dial angles are.
void calibratePoint(float& x, float& y, const FinderCalibration& calibration);

// The clock position shown and printed: the calibrated dial angle and its h:mm, the
// minutes rounded to the nearest (11:59:40 reads 0:00).
struct ClockPosition {
  double angleDeg = 0;  // [0, 360)
  double hours = 0;     // [0, 12)
  std::int16_t h = 0, mm = 0;
};
ClockPosition clockPositionOf(double finderHourAngleHours, bool southern, const FinderCalibration& calibration);

// What a clock-dial finder's user reads at one instant: the clock position and the next
// transits, with the zone time they count from.
struct DialReading {
  ClockPosition clock;
  NextTransits transits;
  std::int64_t zoneSeconds = 0;  // the zone time of the reading, seconds since 1970-01-01 of the zone's calendar
  // The zone time that the clock will show at each transit, seconds since 1970-01-01 of the
  // zone's calendar, with the offset in force then (minutes, zone time minus UT): across a
  // change of clocks it differs from the reading's own offset.
  std::int64_t upperZoneSeconds = 0, lowerZoneSeconds = 0;
  std::int32_t upperOffsetMinutes = 0, lowerOffsetMinutes = 0;
};
// From the finder hour angle (hours) of the step; `degreesPerMinute` is the model's rate
// of the hour angle (Transit.h). The transits' zone times are read with the offset in
// force at each transit: `offsetMinutesAt` gives it for a UT instant (seconds since
// 1970-01-01); `offsetMinutes` is the one in force at the reading.
DialReading readDial(double finderHourAngleHours, bool southern, const FinderCalibration& calibration,
                     double degreesPerMinute, std::int64_t zoneSeconds, std::int32_t offsetMinutes,
                     const std::function<std::int32_t(std::int64_t)>& offsetMinutesAt);

}  // namespace kov
