#include "astro/TimeScales.h"

namespace kov {
ActiveSite takeOverSite(const SiteRecord& r, const Settings&) {
  ActiveSite s;
  s.name = r.name;
  s.utOffset = r.utOffset;
  return s;
}
float mjdOfDate(int, int, int) { return 0; }
void computeDailyTime(const ActiveSite&, const ClockReading& c, TimeState& t) {
  t.year = static_cast<float>(c.year), t.month = static_cast<float>(c.month), t.day = static_cast<float>(c.day);
}
void computeCycleTimes(const ActiveSite&, const ClockReading&, TimeState&) {}
}  // namespace kov
