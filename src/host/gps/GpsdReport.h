#pragma once
// What kov takes from gpsd's reports: the position reports (class TPV) alone go through
// the client library's parser, and of those a three-dimensional fix with a finite
// position and height.
#include <optional>
#include <string>
#include <string_view>

#include <gps.h>

#include "platform/Position.h"

namespace kov {

// Whether a line from gpsd is a position report, which gpsd writes with its class first,
// naming no other class. The parser is given nothing else: some malformed device lists
// hold it for ever.
bool isPositionReport(std::string_view line);
// The fix of the report; empty with `why` set (a two-dimensional fix, no fix) when the
// report has none to give.
std::optional<PositionFix> fixOfReport(const gps_data_t& report, std::string& why);
// One line from gpsd read into `report` when it is a position report, and its fix.
std::optional<PositionFix> fixOfLine(std::string_view line, gps_data_t& report, std::string& why);

// The bytes from gpsd in lines. A line longer than any report is dropped whole.
class ReportLines {
 public:
  void add(const char* bytes, std::size_t size);
  // The next whole line (without its line end); empty when there is none yet.
  std::optional<std::string> next();

 private:
  std::string pending_;
  bool dropping_ = false;  // within a line too long to be a report
};

}  // namespace kov
