#pragma once
// The proleptic Gregorian calendar every clock, time scale and read-out counts in: floor
// division, day numbers and civil dates, and the zone and UT readings of an instant.
#include <cstdint>

#include "records/UtcInstant.h"
#include "records/ZoneTime.h"

namespace kov {

// a / b rounded towards minus infinity (b != 0).
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The Modified Julian Date of 1970-01-01, days.
constexpr std::int64_t kMjdOf1970 = 40587;

// Days since 1970-01-01 of a calendar date, and back.
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

// The zone time whose calendar reads `zoneSeconds` (seconds since 1970-01-01 00:00 of that
// zone's calendar) plus `nanoseconds`, counted in whole hundredths; `utDay` as given.
ZoneTime zoneTimeOf(std::int64_t zoneSeconds, std::int32_t nanoseconds, std::int64_t utDay);

// The UTC instant of a zone time: the civil date, the seconds since the zone's midnight
// and the zone's offset from UT in minutes (zone time minus UT).
UtcInstant utcFromZoneTime(int year, int month, int day, double zoneSeconds, int utOffsetMinutes);

}  // namespace kov
