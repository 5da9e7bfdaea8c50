#include "control/FinderDialValues.h"

#include <cmath>
#include <cstdio>

#include "records/Calendar.h"
#include "astro/Transit.h"

namespace kov {

std::int64_t zoneSecondsOf(const TimeState& t) {
  return daysFromCivil(static_cast<int>(t.year), static_cast<int>(t.month), static_cast<int>(t.day)) * 86400 +
         static_cast<std::int64_t>(t.clockHour) * 3600 + static_cast<std::int64_t>(t.clockMinute) * 60 +
         static_cast<std::int64_t>(t.clockSecond);
}

DialReading dialReadingOf(const RunSetUp& setUp, const RunValues& values, std::int64_t zoneSeconds) {
  // The offset in force now is the site's (kept up to date with the zone's summer time);
  // a transit after a change of clocks is read with the offset of its own instant.
  const std::int32_t offsetNow = values.site.utOffsetMinutes;
  return readDial(values.finder.finderHourAngle, values.site.southern, setUp.calibration,
                  setUp.options.precise ? kPreciseHourAngleRate : kModel1992HourAngleRate, zoneSeconds, offsetNow,
                  [&setUp, offsetNow](std::int64_t ut) { return setUp.clock.offsetAt(ut, offsetNow); });
}

bool dialFieldsShown(const Program& p) {
  if (p.setUp.settings.numbersOnly) return p.setUp.options.finderOptions();
  return !p.screen.reticle->original() || !p.setUp.calibration.identity();
}

void appendDialFields(ReadOutRecord& record, const RunSetUp& setUp, const RunValues& values, std::int64_t zoneSeconds) {
  if (!setUp.options.finderOptions()) return;
  const DialReading d = dialReadingOf(setUp, values, zoneSeconds);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%d:%02d", d.clock.h, d.clock.mm);
  record.push_back({"clockPosition", std::string(clock), false});
  record.push_back({"clockAngleDeg", static_cast<double>(static_cast<float>(d.clock.angleDeg)), true});
  record.push_back({"nextUpperTransit", isoZoneTime(d.upperZoneSeconds, d.upperOffsetMinutes), false});
  record.push_back({"minutesToUpperTransit", static_cast<double>(static_cast<float>(d.transits.minutesToUpper)), true});
  record.push_back({"nextLowerTransit", isoZoneTime(d.lowerZoneSeconds, d.lowerOffsetMinutes), false});
  record.push_back({"minutesToLowerTransit", static_cast<double>(static_cast<float>(d.transits.minutesToLower)), true});
}

}  // namespace kov
