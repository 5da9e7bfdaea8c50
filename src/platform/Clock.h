#pragma once
// The system clock (UT) and the calendar reading that the program's computations take.
#include <cstdint>

namespace kov {

// One reading of the system clock.
struct SystemTime {
  std::int64_t seconds = 0;             // UT, whole seconds since 1970-01-01 00:00 (POSIX time)
  std::int32_t nanoseconds = 0;         // 0 <= ns < 1e9
  std::int32_t localOffsetSeconds = 0;  // the process's local time minus UT at that instant (TZ)
};

// A clock as the program reads it: the calendar date and time of day of one zone, and
// the UT date of the same instant.
struct ClockReading {
  int year = 1992, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  float secondsSinceMidnight = 0;  // with hundredths, as the DOS clock gives it
  std::int64_t utDay = 0;          // the UT date, days since 1970-01-01
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SystemTime now() = 0;
};

// Days since 1970-01-01 of a calendar date, and back.
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);
// The reading of a zone whose time is `zoneSeconds` (seconds since 1970-01-01 of that
// zone's calendar) plus `nanoseconds`, counted in whole hundredths; `utDay` as given.
ClockReading readingOf(std::int64_t zoneSeconds, std::int32_t nanoseconds, std::int64_t utDay);

}  // namespace kov
