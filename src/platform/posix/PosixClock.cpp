#include "platform/posix/PosixClock.h"

#include <algorithm>
#include <ctime>

namespace kov {

ClockReading PosixClock::read() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  ClockReading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = std::min(local.tm_sec, 59);  // a leap second reads as :59
  const long hundredths = ts.tv_nsec / 10'000'000;
  r.secondsSinceMidnight = static_cast<float>(r.hour * 3600 + r.minute * 60 + r.second) + static_cast<float>(hundredths) / 100.0f;
  return r;
}

}  // namespace kov
