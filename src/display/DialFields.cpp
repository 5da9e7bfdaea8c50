#include "display/DialFields.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "records/Calendar.h"
#include "machine/Console.h"
#include "machine/ShiftJis.h"

namespace kov {

namespace {

// "23:02": the zone time of day, to the minute, of a zone instant.
std::string zoneClock(std::int64_t at) {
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

void writeDialFields(Console& console, const DialReading& d, bool numbersOnly, const ColourScheme& scheme,
                     DialFieldTexts& shown, const Catalogue& catalogue) {
  static const std::string degree = shiftJisBytes("ﾟ)");
  const int clockRow = numbersOnly ? 23 : 1, transitRow = 24, column = numbersOnly ? 10 : 1;
  if (!shown.labels) {
    console.setTextColour(scheme.labelColour);
    at(console, clockRow, column, shiftJisBytes(catalogue.tr("時計位置")));       // clock position
    at(console, transitRow, column, shiftJisBytes(catalogue.tr("上方通過")));     // upper transit
    at(console, transitRow, column + 25, shiftJisBytes(catalogue.tr("下方通過")));  // lower transit
    console.setTextColour(7);
    shown.labels = true;
  }
  // The texts change at most once a minute (a tenth of a degree for the angle): a step
  // writes only those that did.
  const long long clockKey = std::llround(d.clock.angleDeg * 10) * 720 + d.clock.h * 60 + d.clock.mm;
  if (clockKey != shown.clockKey) {
    char angle[32];
    std::snprintf(angle, sizeof angle, "%2d:%02d  (%5.1f", d.clock.h, d.clock.mm, d.clock.angleDeg);
    at(console, clockRow, column + 9, angle + degree);
    shown.clockKey = clockKey;
  }
  auto transit = [&](double minutes, std::int64_t zoneAt, long long& key, int at_column) {
    const long long k = zoneAt / 60 * 10000 + std::llround(minutes);
    if (k == key) return;
    at(console, transitRow, at_column,
       zoneClock(zoneAt) + shiftJisBytes(catalogue.tr(" あと")) + timeLeft(minutes));  // time left
    key = k;
  };
  transit(d.transits.minutesToUpper, d.upperZoneSeconds, shown.upperKey, column + 9);
  transit(d.transits.minutesToLower, d.lowerZoneSeconds, shown.lowerKey, column + 34);
}

void writeHorizonNotice(Console& console, const FinderState& finder, const ColourScheme& scheme, bool& shown,
                        const Catalogue& catalogue) {
  const bool below = finder.altitude < 0;
  if (below == shown) return;
  const std::string notice = shiftJisBytes(catalogue.tr("地平線の下: 極望では見えません"));
  console.setTextColour(scheme.labelColour);
  at(console, 25, 13, below ? notice : std::string(notice.size(), ' '));
  console.setTextColour(7);
  shown = below;
}

}  // namespace kov
