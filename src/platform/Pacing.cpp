#include "platform/Pacing.h"

#include <ctime>

namespace kov::pacing {

std::chrono::microseconds untilNextWholeSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const auto intoSecond = std::chrono::nanoseconds(now.tv_nsec);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::seconds(1) - intoSecond) + kPastTheSecond;
}

}  // namespace kov::pacing
