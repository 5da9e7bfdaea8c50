#pragma once
// One reading of the site's zone clock, as the clock gives it and the time scales take
// it: the zone's calendar date and time of day, and the UT date of the same instant.
#include <cstdint>

namespace kov {

struct ZoneTime {
  int year = 1992, month = 1, day = 1;  // zone calendar date
  int hour = 0, minute = 0, second = 0;  // zone time of day
  float secondsSinceMidnight = 0;        // seconds since the zone's midnight, with hundredths (as the DOS clock gives it)
  std::int64_t utDay = 0;                // the UT date, days since 1970-01-01
  std::int32_t utOffsetMinutes = 0;      // zone time minus UT at this reading, minutes
};

}  // namespace kov
