// Coordinates as --site takes them, on any text: a clear error, or a site in range whose
// degrees, minutes and seconds agree with the position kept.
#include <cmath>
#include <cstdint>
#include <string>

#include "records/Settings.h"
#include "sites/CoordinateSite.h"
#include "sites/SiteTakeOver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)kov::looksLikeCoordinates(text);
  std::string error;
  const auto site = kov::coordinateSite(text, error);
  if (!site) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const kov::SiteRecord& r = *site;
  if (!(r.latDecimal >= 0 && r.latDecimal <= 90 && r.lonDecimal >= 0 && r.lonDecimal <= 180)) __builtin_trap();
  if (r.latMin < 0 || r.latMin >= 60 || r.latSec < 0 || r.latSec >= 60 || r.lonMin < 0 || r.lonMin >= 60 ||
      r.lonSec < 0 || r.lonSec >= 60)
    __builtin_trap();
  const double dms = r.latDeg + r.latMin / 60.0 + r.latSec / 3600.0;
  if (std::fabs(dms - r.latDecimal) > 0.5 / 3600.0 + 1e-5) __builtin_trap();
  if (r.elevation < -500 || r.elevation > 9000) __builtin_trap();
  const kov::ActiveSite s = kov::takeOverSite(r, kov::Settings{});
  if (!std::isfinite(s.latitude) || !std::isfinite(s.longitude)) __builtin_trap();
  return 0;
}
