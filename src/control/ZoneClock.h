#pragma once
// The clock the program reads: the site's zone time made from the system clock (UT plus
// the site's offset), the process's local time under --clock=local, and from --at on a
// chosen instant that runs on in real time.
#include <cstdint>

#include "control/LongOptions.h"
#include "platform/Clock.h"
#include "records/ZoneTime.h"

namespace kov {

class ZoneClock {
 public:
  // The process's local time (TZ) is taken as the site's zone time.
  void useLocalTime(bool local) { local_ = local; }
  // From `now` on, the clock reads `at` (zone time of UT + offsetMinutes, or UT); the
  // shift is a whole number of seconds, so the shown seconds still turn with the system's.
  void startAt(const TimeRequest& at, std::int32_t offsetMinutes, const SystemTime& now);
  bool shifted() const { return shifted_; }

  // The zone time of UT + offsetMinutes, with its UT date.
  ZoneTime read(const SystemTime& system, std::int32_t offsetMinutes) const;
  // Seconds since 1970-01-01 of the zone time this clock shows at `system`.
  std::int64_t zoneSeconds(const SystemTime& system, std::int32_t offsetMinutes) const;

 private:
  bool local_ = false;
  bool shifted_ = false;
  std::int64_t shiftSeconds_ = 0;
};

// Seconds since 1970-01-01 of a date and time read on a calendar.
std::int64_t secondsOfCivil(const CivilTime& t);
// The UT seconds of a requested instant at a site of UT + offsetMinutes.
std::int64_t universalSeconds(const TimeRequest& at, std::int32_t offsetMinutes);

}  // namespace kov
