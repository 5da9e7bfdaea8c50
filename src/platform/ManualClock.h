#pragma once
// A system clock that its owner sets and moves on, for runs at a chosen instant (the
// tests, the screenshot tool). It holds UT; the process's local offset is set apart.
#include <cstdint>

#include "platform/Clock.h"

namespace kov {

class ManualClock : public Clock {
 public:
  // The UT instant.
  void set(int year, int month, int day, int hour, int minute, int second, int hundredths = 0);
  // The instant at which a zone of UT + offsetMinutes shows the given date and time.
  void setZone(int offsetMinutes, int year, int month, int day, int hour, int minute, int second, int hundredths = 0);
  // The offset of the process's local time (what TZ would give), for --clock=local.
  void setLocalOffset(int seconds) { localOffset_ = seconds; }
  void advance(double seconds);
  SystemTime now() override;
  int reads() const { return reads_; }

 private:
  std::int64_t centis_ = 0;  // hundredths of a second since 1970-01-01 00:00 UT
  std::int32_t localOffset_ = 0;
  int reads_ = 0;
};

}  // namespace kov
