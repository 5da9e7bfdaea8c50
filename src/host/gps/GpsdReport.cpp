#include "host/gps/GpsdReport.h"

#include <cmath>
#include <vector>

namespace kov {

namespace {

// Far more than gpsd's longest report (a sky view of every satellite).
constexpr std::size_t kLongestLine = 1 << 16;

}  // namespace

bool isPositionReport(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  // A position report holds no object of another class: the library chooses its reader by
  // any class named in the line.
  const std::string_view classKey = R"("class")";
  return line.substr(0, 14) == R"({"class":"TPV")" && line.find(classKey, 2) == std::string_view::npos;
}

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

std::optional<PositionFix> fixOfLine(std::string_view line, gps_data_t& report, std::string& why) {
  if (!isPositionReport(line)) return std::nullopt;
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  report.fix = gps_fix_t{};
  report.fix.mode = MODE_NOT_SEEN;
  report.fix.latitude = report.fix.longitude = report.fix.altMSL = report.fix.altHAE = NAN;
  if (gps_unpack(text.data(), &report) != 0) {
    why = "gpsd sent a position report that cannot be read";
    return std::nullopt;
  }
  return fixOfReport(report, why);
}

void ReportLines::add(const char* bytes, std::size_t size) {
  pending_.append(bytes, size);
}

std::optional<std::string> ReportLines::next() {
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end == std::string::npos) {
      if (pending_.size() > kLongestLine) {
        pending_.clear();
        dropping_ = true;
      }
      return std::nullopt;
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (dropping_ || line.size() > kLongestLine) {
      dropping_ = false;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
}

}  // namespace kov
