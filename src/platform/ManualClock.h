#pragma once
// A clock that its owner sets and moves on, for runs at a chosen instant (the tests, the
// screenshot tool). Its reading counts hundredths as the DOS clock does.
#include "platform/Clock.h"

namespace kov {

class ManualClock : public Clock {
 public:
  void set(int year, int month, int day, int hour, int minute, int second, int hundredths = 0);
  void advance(double seconds);
  ClockReading read() override;
  int reads() const { return reads_; }

 private:
  long long days_ = 0;      // since 1970-01-01
  double secondOfDay_ = 0;  // 0 <= s < 86400
  int reads_ = 0;
};

}  // namespace kov
