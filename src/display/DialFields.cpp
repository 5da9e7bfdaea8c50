#include "display/DialFields.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "records/Calendar.h"

namespace kov {

namespace {

// "23:02": the zone time of day, to the minute, of an instant `minutes` after the reading.
std::string zoneClock(std::int64_t zoneSeconds, double minutes) {
  const std::int64_t at = zoneSeconds + static_cast<std::int64_t>(std::llround(minutes * 60.0));
  const std::int64_t ofDay = at - floorDiv(at, 86400) * 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60));
  return buf;
}

// " 1:15": hours and minutes left.
std::string timeLeft(double minutes) {
  const auto m = static_cast<int>(std::lround(minutes)) % 10000;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%2d:%02d", m / 60, m % 60);
  return buf;
}

void at(Console& console, int row, int column, std::string_view text) {
  console.setCursor(row, column);
  console.writeText(text);
}

}  // namespace

void writeDialFields(Console& console, const DialReading& d, bool numbersOnly, const ColourScheme& scheme) {
  const int clockRow = numbersOnly ? 23 : 1, transitRow = 24, column = numbersOnly ? 10 : 1;
  char angle[32];
  std::snprintf(angle, sizeof angle, "%2d:%02d  (%5.1f", d.clock.h, d.clock.mm, d.clock.angleDeg);
  console.setTextColour(scheme.labelColour);
  at(console, clockRow, column, sj("時計位置"));
  at(console, transitRow, column, sj("上方通過"));
  at(console, transitRow, column + 25, sj("下方通過"));
  console.setTextColour(7);
  at(console, clockRow, column + 9, std::string(angle) + sj("ﾟ)"));
  at(console, transitRow, column + 9, zoneClock(d.zoneSeconds, d.transits.minutesToUpper) + sj(" あと") +
                                          timeLeft(d.transits.minutesToUpper));
  at(console, transitRow, column + 34, zoneClock(d.zoneSeconds, d.transits.minutesToLower) + sj(" あと") +
                                           timeLeft(d.transits.minutesToLower));
}

void writeHorizonNotice(Console& console, const FinderState& finder, const ColourScheme& scheme, bool& shown) {
  const bool below = finder.altitude < 0;
  if (below == shown) return;
  static const std::string notice = sj("地平線の下: 極望では見えません");
  console.setTextColour(scheme.labelColour);
  at(console, 25, 13, below ? notice : std::string(notice.size(), ' '));
  console.setTextColour(7);
  shown = below;
}

}  // namespace kov
