#pragma once
#include "platform/Clock.h"

namespace kov {

// The local time of the process (TZ decides the zone).
class PosixClock : public Clock {
 public:
  ClockReading read() override;
};

}  // namespace kov
