// What kov takes from gpsd's reports, on any bytes: the lines kov chooses, read by gpsd's
// own client library, give a fix with a finite position and height, a site only in range.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <gps.h>

#include "sites/CoordinateSite.h"
#include "host/gps/GpsdReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes in two pieces, as they may come from the connection.
  kov::ReportLines lines;
  lines.add(reinterpret_cast<const char*>(data), size / 2);
  lines.add(reinterpret_cast<const char*>(data) + size / 2, size - size / 2);
  gps_data_t report;
  std::memset(&report, 0, sizeof report);
  std::string why;
  while (const std::optional<std::string> line = lines.next()) {
    if (const auto fix = kov::fixOfLine(*line, report, why)) {
      if (!std::isfinite(fix->latitude) || !std::isfinite(fix->longitude) || !std::isfinite(fix->elevation))
        __builtin_trap();
      if (kov::positionFault(fix->latitude, fix->longitude, fix->elevation).empty()) {
        const kov::SiteRecord r = kov::siteAtPosition(fix->latitude, fix->longitude,
                                                      static_cast<int>(std::nearbyint(fix->elevation)));
        if (r.latDecimal > 90 || r.lonDecimal > 180) __builtin_trap();
      }
    }
  }
  return 0;
}
