#pragma once
// A zone: what turns UT into the zone time of a site and back. A fixed offset, a name
// of the system's tz database (summer time included), or the machine's own zone.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kov {

class Zone {
 public:
  virtual ~Zone() = default;
  // Zone time minus UT in force at the UT instant, minutes (seconds since 1970-01-01).
  virtual std::int32_t offsetMinutesAt(std::int64_t utSeconds) const = 0;
  // What the user named ("Europe/Paris", "+05:30", "the machine's zone").
  virtual std::string name() const = 0;
  // The UT instant of a zone time (seconds since 1970-01-01 as read on the zone's
  // calendar). A time that comes twice (clocks set back) is its first coming; a time that
  // never comes (clocks set forward) is read with the offset in force before the change.
  std::int64_t universalOf(std::int64_t zoneSeconds) const;
};

std::unique_ptr<Zone> makeFixedZone(std::int32_t offsetMinutes);
// ±HH:MM (also ±HH, ±HHMM), from -12:00 to +14:00; null when the text is not one.
std::unique_ptr<Zone> parseFixedZone(std::string_view text);

// The host's zones, implemented in host/posix: a tz-database name (null when the database
// has no such zone) and the machine's zone as the C library reads it (TZ, /etc/localtime).
std::unique_ptr<Zone> findNamedZone(const std::string& name);
std::unique_ptr<Zone> machineZone();
// Whether a text has the form of a tz-database name (Area/City, UTC), without a look-up.
bool looksLikeZoneName(std::string_view text);

}  // namespace kov
