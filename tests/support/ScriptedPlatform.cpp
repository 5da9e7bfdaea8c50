#include "support/ScriptedPlatform.h"

#include <strings.h>

#include <cmath>

#include "control/Program.h"
#include "platform/ProgramEnd.h"
#include "platform/ShiftJis.h"

namespace kov::test {

namespace {
// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}
void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}
std::string normalise(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}
}  // namespace

void ScriptedClock::set(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  days_ = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  secondOfDay_ = hour * 3600.0 + minute * 60.0 + second + hundredths / 100.0;
}

void ScriptedClock::advance(double seconds) {
  secondOfDay_ += seconds;
  const double wholeDays = std::floor(secondOfDay_ / 86400.0);
  days_ += static_cast<long long>(wholeDays);
  secondOfDay_ -= wholeDays * 86400.0;
}

ClockReading ScriptedClock::read() {
  ++reads_;
  ClockReading r;
  civilFromDays(days_, r.year, r.month, r.day);
  // Hundredths, as the DOS clock counts them; the tiny bias keeps 0.29 from reading 0.28.
  const long long centis = static_cast<long long>(std::floor(secondOfDay_ * 100.0 + 1e-6));
  const long long whole = centis / 100;
  r.hour = static_cast<int>(whole / 3600);
  r.minute = static_cast<int>(whole / 60 % 60);
  r.second = static_cast<int>(whole % 60);
  r.secondsSinceMidnight = static_cast<float>(whole) + static_cast<float>(centis % 100) / 100.0f;
  return r;
}

void ScriptedFrontEnd::refresh(Console& console) {
  ++refreshes;
  if (refreshes > refreshLimit) throw ScriptStop{};
  if (clock && secondsPerRefresh != 0) clock->advance(secondsPerRefresh);
  if (onRefresh) onRefresh(console, refreshes);
}

void tapKey(Console& console, std::uint8_t scanCode) {
  console.keyEvent(scanCode, true);
  console.keyEvent(scanCode, false);
}

std::unique_ptr<TextFile> InMemoryFiles::open(const std::string& dosName) {
  opened.push_back(dosName);
  const std::string wanted = normalise(dosName);
  for (const auto& [name, bytes] : files)
    if (strcasecmp(normalise(name).c_str(), wanted.c_str()) == 0) return std::make_unique<TextFile>(bytes);
  return nullptr;
}

std::string MapEnvironment::get(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? std::string() : it->second;
}

ScriptedPlatform::ScriptedPlatform()
    : console(&frontEnd), platform{console, clock, files, environment, printer} {
  frontEnd.clock = &clock;
  clock.set(2026, 12, 20, 22, 0, 0);
}

int runScripted(ScriptedPlatform& sp, std::string_view commandTailUtf8) {
  try {
    runProgram(sp.platform, sjisFromUtf8(commandTailUtf8));
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const ScriptStop&) {
    return -1;
  }
}

std::vector<std::string> textRows(const Console& console) {
  std::vector<std::string> rows;
  const TextSurface& t = console.text();
  for (int r = 0; r < kTextRows; ++r) {
    std::string row;
    for (int c = 0; c < kTextColumns; ++c) {
      const TextCell& cell = t.cells[r][c];
      if (cell.fullWidth()) {
        if (!cell.rightHalf()) appendUtf8(row, unicodeOfJis(cell.jis()));
      } else {
        appendUtf8(row, unicodeOfHalfWidth(cell.code));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

std::string screenText(const Console& console) {
  std::string out;
  for (const std::string& row : textRows(console)) out += row + "\n";
  return out;
}

std::string textAt(const Console& console, int row, int column, int cells) {
  std::string out;
  const TextSurface& t = console.text();
  for (int c = column - 1; c < column - 1 + cells && c < kTextColumns; ++c) {
    const TextCell& cell = t.cells[row - 1][c];
    if (cell.fullWidth()) {
      if (!cell.rightHalf()) appendUtf8(out, unicodeOfJis(cell.jis()));
    } else {
      appendUtf8(out, unicodeOfHalfWidth(cell.code));
    }
  }
  return out;
}

int pixelAt(const Console& console, int page, int x, int y) {
  return console.graphics().pages[static_cast<std::size_t>(page)][static_cast<std::size_t>(y) * kGfxWidth + x];
}

}  // namespace kov::test
