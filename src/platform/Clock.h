#pragma once
// The local clock of the process, read as one consistent snapshot.
#include <string>

namespace kov {

struct ClockReading {
  int year = 1992, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  float secondsSinceMidnight = 0;  // with hundredths, as the DOS clock gives it
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading read() = 0;
};

}  // namespace kov
