#include "sites/SiteTakeOver.h"

namespace kov {

ActiveSite takeOverSite(const SiteRecord& record, const Settings& settings) {
  ActiveSite s;
  s.name = record.name;
  s.utf8Name = record.utf8Name;
  s.lonLetter = record.lonLetter;
  s.lonDeg = record.lonDeg;
  s.lonMin = record.lonMin;
  s.lonSec = record.lonSec;
  s.latLetter = record.latLetter;
  s.latDeg = record.latDeg;
  s.latMin = record.latMin;
  s.latSec = record.latSec;
  s.elevation = record.elevation;
  s.utOffsetMinutes = record.utOffsetMinutes;

  s.latitude = static_cast<float>(record.latDeg) + static_cast<float>(record.latMin) / 60.0f +
               static_cast<float>(record.latSec) / 3600.0f;
  s.southern = (record.latLetter == "S" || record.latLetter == "s");
  s.longitude = static_cast<float>(record.lonDeg) + static_cast<float>(record.lonMin) / 60.0f +
                static_cast<float>(record.lonSec) / 3600.0f;
  if (record.positionAsGiven) {
    s.latitude = record.latDecimal;
    s.longitude = record.lonDecimal;
  }
  if (record.lonLetter == "W" || record.lonLetter == "w") s.longitude = s.longitude * -1.0f;
  if (settings.fixedJst) s.utOffsetMinutes = 9 * 60;
  return s;
}

}  // namespace kov
