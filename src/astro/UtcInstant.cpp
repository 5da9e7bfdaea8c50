#include "astro/UtcInstant.h"

#include <cmath>

namespace kov {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr std::int64_t kMjdOf1970 = 40587;

}  // namespace

UtcInstant utcFromZoneTime(int year, int month, int day, double zoneSeconds, int utOffsetMinutes) {
  std::int64_t mjd = daysFromCivil(year, month, day) + kMjdOf1970;
  double seconds = zoneSeconds - 60.0 * utOffsetMinutes;
  const double days = std::floor(seconds / 86400.0);
  mjd += static_cast<std::int64_t>(days);
  seconds -= days * 86400.0;
  return UtcInstant{static_cast<std::int32_t>(mjd), seconds};
}

}  // namespace kov
