#include "host/gps/GpsdReport.h"

#include <cmath>

namespace kov {

std::optional<PositionFix> fixOfReport(const gps_data_t& report, std::string& why) {
  const gps_fix_t& fix = report.fix;
  if (fix.mode < MODE_2D) {
    why = "the receiver has no fix yet";
    return std::nullopt;
  }
  if (fix.mode == MODE_2D) {
    why = "the receiver has a two-dimensional fix only (no height yet)";
    return std::nullopt;
  }
  const double height = std::isfinite(fix.altMSL) ? fix.altMSL : fix.altHAE;
  if (!std::isfinite(fix.latitude) || !std::isfinite(fix.longitude) || !std::isfinite(height)) {
    why = "the receiver's three-dimensional fix has no position or height";
    return std::nullopt;
  }
  return PositionFix{fix.latitude, fix.longitude, height};
}

}  // namespace kov
