#pragma once
// What kov takes from a report that gpsd's client library has read: a three-dimensional
// fix with a finite position and height, or why the report is not one yet.
#include <gps.h>

#include <optional>
#include <string>

#include "platform/Position.h"

namespace kov {

// The fix of the report; empty with `why` set (a two-dimensional fix, no fix) when the
// report has none to give.
std::optional<PositionFix> fixOfReport(const gps_data_t& report, std::string& why);

}  // namespace kov
