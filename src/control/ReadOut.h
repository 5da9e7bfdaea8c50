#pragma once
// The values of the panels without a screen (--once, --json, --table): one record of
// named values per instant, made by the same computations and from the same fields that
// the panels show, printed as name: value lines, JSON or CSV.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "control/LongOptions.h"
#include "control/Program.h"
#include "platform/Platform.h"

namespace kov {

struct ReadOutValue {
  std::string_view name;  // a literal
  std::variant<std::string, double, bool> value;
  bool number = false;  // printed as a number (double holds a single exactly)
};
using ReadOutRecord = std::vector<ReadOutValue>;

// Computes the panels' values at the zone time `zoneSeconds` (+ hundredths) and names them.
ReadOutRecord readOutAt(Program& program, std::int64_t zoneSeconds, int hundredths);
// The same for the next instant of a run of instants: the daily computation runs only when
// the UT date differs from that of the last one, as on the screen.
ReadOutRecord readOutNext(Program& program, std::int64_t zoneSeconds, int hundredths);

// The texts of the numbers of the row before, by field, for a run of rows: most of a
// table's numbers (the site's, the offset, the MJD) stay the same from row to row.
class NumberTexts {
 public:
  void append(std::string& out, std::size_t field, double value);

 private:
  struct Text {
    double value = 0;
    bool made = false;
    std::uint8_t length = 0;
    char text[32];
  };
  std::vector<Text> texts_;
};

// The record's texts appended to `out`: name: value lines, one line of JSON, the CSV
// header and row; `numbers`: the texts of the row before, kept for the next.
void appendLines(std::string& out, const ReadOutRecord& record);
void appendJson(std::string& out, const ReadOutRecord& record, NumberTexts* numbers = nullptr);
void appendCsvHeader(std::string& out, const ReadOutRecord& record);
void appendCsvRow(std::string& out, const ReadOutRecord& record, NumberTexts* numbers = nullptr);
// The same as strings of their own.
std::string asLines(const ReadOutRecord& record);
std::string asJson(const ReadOutRecord& record);  // one line
std::string csvHeader(const ReadOutRecord& record);
std::string asCsvRow(const ReadOutRecord& record);

// A zone time as ISO 8601 with its offset from UT ("2026-03-29T15:36:19+01:00"), so that an
// hour that a change of clocks repeats is never ambiguous.
std::string isoZoneTime(std::int64_t zoneSeconds, std::int32_t offsetMinutes);

struct ReadOutText {
  std::string values;                 // for standard output
  std::vector<std::string> messages;  // what the option scanner wrote (UTF-8), for standard error
};
// Where the read-out goes as it is made: the values, piece by piece, and each line that
// the option scanner wrote (UTF-8), before the first value.
struct ReadOutOutput {
  std::function<void(std::string_view)> values;
  std::function<void(const std::string&)> message;
};
// The whole read-out: start-up without a screen, then one instant (now or --at) or the
// table, each row handed over as soon as it is made, so that a table of any length needs
// no more memory than one row.
void writeReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options,
                  const ReadOutOutput& output);
// The same, gathered.
ReadOutText runReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options);

}  // namespace kov
