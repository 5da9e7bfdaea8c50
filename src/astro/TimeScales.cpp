#include "astro/TimeScales.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "astro/Reduce.h"
#include "records/Calendar.h"

namespace kov {

namespace {

// Days of the months, January to December, after a leading 0.
constexpr std::array<int, 13> kMonthTable = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::int64_t kMjdBefore1992 = 48621;  // 1991-12-31

// The 1992 model's sidereal time at 0 h UT, in hours: a straight line in the MJD from
// MJD 40000 (1968-05-24), the form and constants of the IAU 1982 mean sidereal time
// (Aoki et al. 1982) taken at that origin.
constexpr float kMjdOrigin = -40000.0f;           // days: the MJD counted from MJD 40000
constexpr double kSiderealGainPerDay = 0.06570982167;  // hours a UT day: 24 h x (1.002737909 - 1)
// Hours at 0 h UT on MJD 40000: 16.11030556 h (16:06:37.1; the IAU 1982 formula gives
// 16:06:37.10), plus 24 h, so that the line stays positive for years back to 1966.
constexpr double kSiderealAtOrigin = 40.11030556;
// Degrees of sidereal rotation in an hour of UT: 15 degrees x 1.00273790925, the ratio
// of a mean solar day to a sidereal day.
constexpr double kSiderealDegPerUtHour = 15.04106863875;
constexpr double kLstOffset = 360.0;  // degrees: one turn added, so the sum is positive before it is reduced

bool isLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days before 1 January of year y, counted so that differences between years are exact.
std::int64_t daysBeforeYear(std::int64_t y) {
  const std::int64_t p = y - 1;
  return 365 * p + floorDiv(p, 4) - floorDiv(p, 100) + floorDiv(p, 400);
}

}  // namespace

float mjdOfDate(int year, int month, int day) {
  const std::int64_t y = year;
  const int m = month < 1 ? 1 : (month > 12 ? 12 : month);
  std::int64_t monthSum = 0;
  for (int i = 0; i < m; ++i) monthSum += (i == 2 && isLeapYear(y)) ? 29 : kMonthTable[static_cast<std::size_t>(i)];
  const std::int64_t yearSum = kMjdBefore1992 + (daysBeforeYear(y) - daysBeforeYear(1992));
  return static_cast<float>(yearSum + monthSum + day);
}

void computeDailyTime(const ActiveSite& site, const ZoneTime& clock, TimeState& time) {
  time.year = static_cast<float>(clock.year);
  time.month = static_cast<float>(clock.month);
  time.day = static_cast<float>(clock.day);
  const int hour = clock.hour;

  // The MJD of the UT date: the zone date moved by a day where the offset crosses midnight.
  float mjd = mjdOfDate(clock.year, clock.month, clock.day);
  const std::int32_t offset = site.utOffsetMinutes;
  const std::int32_t zoneMinute = hour * 60 + clock.minute;
  if (offset < 0 && zoneMinute + (-offset) >= 24 * 60)
    mjd = mjd + 1.0f;
  else if (offset > 0 && offset > zoneMinute)
    mjd = mjd - 1.0f;
  time.mjd = mjd;
  time.dailyUtDay = clock.utDay;
  time.mjdText = " " + std::to_string(static_cast<long long>(mjd));

  const float x = static_cast<float>(static_cast<double>(mjd + kMjdOrigin) * kSiderealGainPerDay + kSiderealAtOrigin);
  // Before 1966 x is negative; floor keeps it in [0, 24) where trunc would not.
  time.sidereal0h = reduceInto(x, 24.0f);
  time.sidereal0hDeg = time.sidereal0h * 15.0f;

  const float s = time.sidereal0h;
  time.sidereal0hH = std::trunc(s);
  time.sidereal0hM = std::trunc((s - time.sidereal0hH) * 60.0f);
  time.sidereal0hS = std::trunc((s - time.sidereal0hH - time.sidereal0hM / 60.0f) * 3600.0f);
}

void computeCycleTimes(const ActiveSite& site, const ZoneTime& clock, TimeState& time) {
  // The date shown turns at the site's midnight; the MJD and the sidereal time at 0 h UT
  // stay those of the UT date until the daily computation.
  time.year = static_cast<float>(clock.year);
  time.month = static_cast<float>(clock.month);
  time.day = static_cast<float>(clock.day);
  time.clockHour = static_cast<float>(clock.hour);
  time.clockMinute = static_cast<float>(clock.minute);
  time.clockSecond = static_cast<float>(clock.second);
  const float t = clock.secondsSinceMidnight;

  time.utHours = reduceInto(t / 3600.0f + 24.0f - static_cast<float>(site.utOffsetMinutes) / 60.0f, 24.0f);
  // The whole sum in double, in this order, rounded once to single.
  const float lst = static_cast<float>(static_cast<double>(site.longitude) + static_cast<double>(time.sidereal0hDeg) +
                                       static_cast<double>(time.utHours) * kSiderealDegPerUtHour + kLstOffset);
  time.localSiderealDeg = reduceInto(lst, 360.0f);
  time.localSidereal = reduceInto(time.localSiderealDeg / 15.0f + 24.0f, 24.0f);
}

}  // namespace kov
