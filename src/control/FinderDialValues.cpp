#include "control/FinderDialValues.h"

#include <cmath>
#include <cstdio>

#include "astro/Transit.h"
#include "records/Calendar.h"

namespace kov {

namespace {

std::string zoneTimeText(std::int64_t seconds) {
  const ZoneTime t = zoneTimeOf(seconds, 0, 0);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

std::int64_t zoneSecondsOf(const TimeState& t) {
  return daysFromCivil(static_cast<int>(t.year), static_cast<int>(t.month), static_cast<int>(t.day)) * 86400 +
         static_cast<std::int64_t>(t.clockHour) * 3600 + static_cast<std::int64_t>(t.clockMinute) * 60 +
         static_cast<std::int64_t>(t.clockSecond);
}

DialReading dialReadingOf(const Program& p, std::int64_t zoneSeconds) {
  return readDial(p.finder.finderHourAngle, p.site.southern == 1, p.calibration,
                  p.options.precise ? kPreciseHourAngleRate : kModel1992HourAngleRate, zoneSeconds);
}

bool dialFieldsShown(const Program& p) {
  if (p.settings.numbersOnly == 1) return p.options.finderOptions();
  return !p.reticle->original() || !p.calibration.identity();
}

void appendDialFields(ReadOutRecord& record, const Program& p, std::int64_t zoneSeconds) {
  if (!p.options.finderOptions()) return;
  const DialReading d = dialReadingOf(p, zoneSeconds);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%d:%02d", d.clock.h, d.clock.mm);
  auto at = [&](double minutes) { return zoneTimeText(zoneSeconds + std::llround(minutes * 60.0)); };
  record.push_back({"clockPosition", std::string(clock), false});
  record.push_back({"clockAngleDeg", static_cast<double>(static_cast<float>(d.clock.angleDeg)), true});
  record.push_back({"nextUpperTransit", at(d.transits.minutesToUpper), false});
  record.push_back({"minutesToUpperTransit", static_cast<double>(static_cast<float>(d.transits.minutesToUpper)), true});
  record.push_back({"nextLowerTransit", at(d.transits.minutesToLower), false});
  record.push_back({"minutesToLowerTransit", static_cast<double>(static_cast<float>(d.transits.minutesToLower)), true});
}

}  // namespace kov
