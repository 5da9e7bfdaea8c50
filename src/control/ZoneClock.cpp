#include "control/ZoneClock.h"

#include "records/Calendar.h"

namespace kov {

std::int64_t secondsOfCivil(const CivilTime& t) {
  return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::int64_t universalSeconds(const TimeRequest& at, std::int32_t offsetMinutes) {
  return secondsOfCivil(at.time) - (at.universal ? 0 : std::int64_t{offsetMinutes} * 60);
}

std::int32_t ZoneClock::offsetAt(std::int64_t utSeconds, std::int32_t offsetMinutes) const {
  return zone_ ? zone_->offsetMinutesAt(utSeconds) : offsetMinutes;
}

std::int64_t ZoneClock::universalOf(const TimeRequest& at, std::int32_t offsetMinutes) const {
  if (!zone_ || at.universal) return universalSeconds(at, offsetMinutes);
  return zone_->universalOf(secondsOfCivil(at.time));
}

void ZoneClock::startAt(const TimeRequest& at, std::int32_t offsetMinutes, const SystemTime& now) {
  local_ = false;
  shifted_ = true;
  // The first reading shows `at` plus the part of the system's second already gone.
  shiftSeconds_ = universalOf(at, offsetMinutes) - now.seconds;
}

std::int64_t ZoneClock::zoneSeconds(const SystemTime& system, std::int32_t offsetMinutes) const {
  // Under --clock=local the local reading is the zone time, and UT is what the site's
  // offset makes of it.
  if (local_) return system.seconds + system.localOffsetSeconds;
  const std::int64_t ut = system.seconds + shiftSeconds_;
  return ut + std::int64_t{offsetAt(ut, offsetMinutes)} * 60;
}

ZoneTime ZoneClock::read(const SystemTime& system, std::int32_t offsetMinutes) const {
  // The zone is asked once a reading: its offset gives both the zone time and the UT date.
  const std::int64_t ut = system.seconds + shiftSeconds_;
  const std::int32_t offset = local_ ? offsetMinutes : offsetAt(ut, offsetMinutes);
  const std::int64_t zone = local_ ? system.seconds + system.localOffsetSeconds : ut + std::int64_t{offset} * 60;
  ZoneTime t = zoneTimeOf(zone, system.nanoseconds, floorDiv(zone - std::int64_t{offset} * 60, 86400));
  t.utOffsetMinutes = offset;
  return t;
}

}  // namespace kov
