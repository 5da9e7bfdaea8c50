#include "host/posix/PosixClock.h"

#include <ctime>

namespace kov {

SystemTime PosixClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  SystemTime t;
  t.seconds = ts.tv_sec;
  t.nanoseconds = static_cast<std::int32_t>(ts.tv_nsec);
  t.localOffsetSeconds = static_cast<std::int32_t>(local.tm_gmtoff);
  return t;
}

}  // namespace kov
