#pragma once
// The clock reading and the time scales, daily and per cycle step.
#include <cstdint>
#include <string>

namespace kov {

struct TimeState {
  float year = 0, month = 0, day = 0;
  float clockHour = 0, clockMinute = 0, clockSecond = 0;
  float mjd = 0;
  std::string mjdText;
  std::int64_t dailyUtDay = 0;  // the UT date of the latest daily computation (days since 1970)
  float sidereal0h = 0;
  float sidereal0hH = 0, sidereal0hM = 0, sidereal0hS = 0;
  float sidereal0hDeg = 0;
  float utHours = 0;
  float localSiderealDeg = 0;
  float localSidereal = 0;
  std::int16_t localSiderealH = 0, localSiderealM = 0, localSiderealS = 0;
};

}  // namespace kov
