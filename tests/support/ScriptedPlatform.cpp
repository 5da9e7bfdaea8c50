#include "support/ScriptedPlatform.h"

#include <cmath>

#include <strings.h>

#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "control/Program.h"

namespace kov::test {

namespace {
std::string normalise(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}
}  // namespace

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
  clock.setZone(kJst, 2026, 12, 20, 22, 0, 0);
}

int runScripted(ScriptedPlatform& sp, std::string_view commandTailUtf8, const LongOptions& options) {
  try {
    runProgram(sp.platform, sjisFromUtf8(commandTailUtf8), options);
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
