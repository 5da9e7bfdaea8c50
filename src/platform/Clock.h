#pragma once
// The system clock (UT) as the program reads it.
#include <cstdint>

namespace kov {

// One reading of the system clock.
struct SystemTime {
  std::int64_t seconds = 0;             // UT, whole seconds since 1970-01-01 00:00 (POSIX time)
  std::int32_t nanoseconds = 0;         // 0 <= ns < 1e9
  std::int32_t localOffsetSeconds = 0;  // the process's local time minus UT at that instant (TZ), seconds
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SystemTime now() = 0;
};

}  // namespace kov
