#pragma once
// The clock the program reads: the site's zone time made from the system clock (UT plus
// the offset in force), the process's local time under --clock=local, and from --at on a
// chosen instant that runs on in real time.
#include <cstdint>
#include <memory>

#include "records/ZoneTime.h"
#include "platform/Clock.h"
#include "platform/Zone.h"
#include "control/LongOptions.h"

namespace kov {

class ZoneClock {
 public:
  // The process's local time (TZ) is taken as the site's zone time.
  void useLocalTime(bool local) { local_ = local; }
  // A zone whose offset in force (summer time included) replaces the site's fixed one;
  // null: the site's offset.
  void useZone(std::shared_ptr<const Zone> zone) { zone_ = std::move(zone); }
  const Zone* zone() const { return zone_.get(); }
  // From `now` on, the clock reads `at` (zone time, or UT); the shift is a whole number
  // of seconds, so the shown seconds still turn with the system's.
  void startAt(const TimeRequest& at, std::int32_t offsetMinutes, const SystemTime& now);
  bool shifted() const { return shifted_; }

  // The zone time of the reading, with its UT date and the offset in force (the zone's,
  // or offsetMinutes without a zone).
  ZoneTime read(const SystemTime& system, std::int32_t offsetMinutes) const;
  // Seconds since 1970-01-01 of the zone time this clock shows at `system`.
  std::int64_t zoneSeconds(const SystemTime& system, std::int32_t offsetMinutes) const;
  // The offset in force at a UT instant: the zone's, or offsetMinutes without one.
  std::int32_t offsetAt(std::int64_t utSeconds, std::int32_t offsetMinutes) const;
  // The UT seconds of a requested instant (zone time through the zone when there is one).
  std::int64_t universalOf(const TimeRequest& at, std::int32_t offsetMinutes) const;

 private:
  bool local_ = false;
  bool shifted_ = false;
  std::int64_t shiftSeconds_ = 0;
  std::shared_ptr<const Zone> zone_;
};

// Seconds since 1970-01-01 of a date and time read on a calendar.
std::int64_t secondsOfCivil(const CivilTime& t);
// The UT seconds of a requested instant at a site of UT + offsetMinutes.
std::int64_t universalSeconds(const TimeRequest& at, std::int32_t offsetMinutes);

}  // namespace kov
