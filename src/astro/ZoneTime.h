#pragma once
// A reading of the site's zone clock as the time scales take it: the zone's calendar date
// and time of day, and the UT date of the same instant.
#include <cstdint>

namespace kov {

struct ZoneTime {
  int year = 1992, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  float secondsSinceMidnight = 0;  // with hundredths
  std::int64_t utDay = 0;          // the UT date, days since 1970-01-01
};

}  // namespace kov
