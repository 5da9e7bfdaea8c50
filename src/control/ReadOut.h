#pragma once
// The values of the panels without a screen (--once, --json, --table): one record of
// named values per instant, made by the same computations and from the same fields that
// the panels show, printed as name: value lines, JSON or CSV.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "control/LongOptions.h"
#include "control/Program.h"
#include "platform/Platform.h"

namespace kov {

struct ReadOutValue {
  std::string name;
  std::variant<std::string, double, bool> value;
  bool number = false;  // printed as a number (double holds a single exactly)
};
using ReadOutRecord = std::vector<ReadOutValue>;

// Computes the panels' values at the zone time `zoneSeconds` (+ hundredths) and names them.
ReadOutRecord readOutAt(Program& program, std::int64_t zoneSeconds, int hundredths);

std::string asLines(const ReadOutRecord& record);
std::string asJson(const ReadOutRecord& record);  // one line
std::string csvHeader(const ReadOutRecord& record);
std::string asCsvRow(const ReadOutRecord& record);

struct ReadOutText {
  std::string values;                 // for standard output
  std::vector<std::string> messages;  // what the option scanner wrote (UTF-8), for standard error
};
// The whole read-out: start-up without a screen, then one instant (now or --at) or the table.
ReadOutText runReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options);

}  // namespace kov
