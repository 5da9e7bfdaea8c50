#pragma once
#include "platform/Clock.h"

namespace kov {

// The system clock: UT from CLOCK_REALTIME, with the offset of the process's local time.
class PosixClock : public Clock {
 public:
  SystemTime now() override;
};

}  // namespace kov
