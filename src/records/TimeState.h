#pragma once
// The clock reading and the time scales, daily and per cycle step.
#include <cstdint>
#include <string>

namespace kov {

struct TimeState {
  float year = 0, month = 0, day = 0;                   // the date shown, zone calendar, of the step
  float clockHour = 0, clockMinute = 0, clockSecond = 0;  // the zone time of day shown
  float mjd = 0;                                        // Modified Julian Date of the UT day at 0 h, days
  std::string mjdText;                                  // the same as the panels print it
  std::int64_t dailyUtDay = 0;  // the UT date of the latest daily computation, days since 1970-01-01
  float sidereal0h = 0;         // Greenwich sidereal time at 0 h UT of the day, hours
  float sidereal0hH = 0, sidereal0hM = 0, sidereal0hS = 0;  // the same, h m s
  float sidereal0hDeg = 0;      // the same, degrees
  float utHours = 0;            // UT of the step, hours since 0 h UT
  float localSiderealDeg = 0;   // local sidereal time, degrees in [0, 360)
  float localSidereal = 0;      // local sidereal time, hours in [0, 24)
  std::int16_t localSiderealH = 0, localSiderealM = 0, localSiderealS = 0;  // the same, h m s
};

}  // namespace kov
