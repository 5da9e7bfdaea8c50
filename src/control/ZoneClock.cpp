#include "control/ZoneClock.h"
#include "records/Calendar.h"

namespace kov {

std::int64_t secondsOfCivil(const CivilTime& t) {
  return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::int64_t universalSeconds(const TimeRequest& at, std::int32_t offsetMinutes) {
  return secondsOfCivil(at.time) - (at.universal ? 0 : std::int64_t{offsetMinutes} * 60);
}

void ZoneClock::startAt(const TimeRequest& at, std::int32_t offsetMinutes, const SystemTime& now) {
  local_ = false;
  shifted_ = true;
  // The first reading shows `at` plus the part of the system's second already gone.
  shiftSeconds_ = universalSeconds(at, offsetMinutes) - now.seconds;
}

std::int64_t ZoneClock::zoneSeconds(const SystemTime& system, std::int32_t offsetMinutes) const {
  // Under --clock=local the local reading is the zone time, and UT is what the site's
  // offset makes of it.
  if (local_) return system.seconds + system.localOffsetSeconds;
  return system.seconds + shiftSeconds_ + std::int64_t{offsetMinutes} * 60;
}

ZoneTime ZoneClock::read(const SystemTime& system, std::int32_t offsetMinutes) const {
  const std::int64_t zone = zoneSeconds(system, offsetMinutes);
  return zoneTimeOf(zone, system.nanoseconds, floorDiv(zone - std::int64_t{offsetMinutes} * 60, 86400));
}

}  // namespace kov
