#include "machine/Console.h"

#include <algorithm>
#include <utility>

#include "machine/FrontEnd.h"
#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"

namespace kov {

namespace {
constexpr std::array<std::uint16_t, 16> kDefaultAnaloguePalette = {
    0x000, 0x007, 0x070, 0x077, 0x700, 0x707, 0x770, 0x777,
    0x444, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF};
constexpr std::array<std::uint16_t, 16> kDefaultDigitalPalette = {0, 1, 2, 3, 4, 5, 6, 7,
                                                                  0, 1, 2, 3, 4, 5, 6, 7};
// Runs the trap handler with the trap held off, even when the handler throws.
struct TrapGuard {
  bool& flag;
  explicit TrapGuard(bool& f) : flag(f) { flag = true; }
  ~TrapGuard() { flag = false; }
};
}  // namespace

void Console::boundary() {
  if (!trapPending_ || !trapEnabled_ || inTrap_ || !trapHandler_) return;
  trapPending_ = false;
  TrapGuard guard(inTrap_);
  trapHandler_();
}

// --- text surface ---------------------------------------------------------------

void Console::putCell(int row, int column, TextCell cell) {
  TextCell& target = text_.cells[row - 1][column - 1];
  if (target == cell) return;
  target = cell;
  ++text_.generation;
}

void Console::clearScreen() {
  boundary();
  for (auto& row : text_.cells)
    for (auto& cell : row) cell = TextCell{.code = 0x20, .code2 = 0, .attribute = attributeForColour(text_.colour & 7)};
  ++text_.generation;
  drawingPage().fill(0);
  ++gfx_.generation;
  text_.cursorRow = 1;
  text_.cursorColumn = 1;
  notes_.clearTranscript();
  pendingLine_.clear();
}

void Console::setCursor(int row, int column) {
  boundary();
  text_.cursorRow = std::clamp(row, 1, kTextRows);
  text_.cursorColumn = std::clamp(column, 1, kTextColumns);
  pendingLine_.clear();
}

void Console::hideCursor() {
  boundary();
  text_.cursorVisible = false;
}

void Console::setTextColour(int colour) {
  boundary();
  text_.colour = colour & 31;
}

void Console::setTextSize(int, int) { boundary(); }

void Console::hideFunctionKeyLine() {
  boundary();
  text_.functionKeyLine = false;
}

void Console::advanceLine() {
  text_.cursorColumn = 1;
  if (text_.cursorRow < kTextRows) {
    ++text_.cursorRow;
    return;
  }
  // Scroll the surface up by one row.
  for (int r = 0; r + 1 < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) text_.cells[r][c] = text_.cells[r + 1][c];
  for (auto& cell : text_.cells[kTextRows - 1]) cell = TextCell{};
  ++text_.generation;
}

void Console::writeText(std::string_view s) {
  boundary();
  pendingLine_ += s;
  const std::uint8_t attribute = attributeForColour(text_.colour);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (isLeadByte(b) && i + 1 < s.size() && isTrailByte(static_cast<std::uint8_t>(s[i + 1]))) {
      const auto trail = static_cast<std::uint8_t>(s[++i]);
      const std::uint16_t jis = jisFromSjis(static_cast<std::uint16_t>(b << 8 | trail));
      if (text_.cursorColumn >= kTextColumns) advanceLine();
      TextCell left{.code = static_cast<std::uint8_t>((jis >> 8) - 0x20),
                    .code2 = static_cast<std::uint8_t>(jis & 0xFF),
                    .attribute = attribute};
      TextCell right = left;
      right.code |= 0x80;
      putCell(text_.cursorRow, text_.cursorColumn, left);
      putCell(text_.cursorRow, text_.cursorColumn + 1, right);
      text_.cursorColumn += 2;
    } else {
      if (text_.cursorColumn > kTextColumns) advanceLine();
      putCell(text_.cursorRow, text_.cursorColumn, TextCell{.code = b, .code2 = 0, .attribute = attribute});
      ++text_.cursorColumn;
    }
    if (text_.cursorColumn > kTextColumns && i + 1 < s.size()) advanceLine();
  }
}

void Console::writeLine(std::string_view s) {
  writeText(s);
  notes_.addLine(pendingLine_);
  pendingLine_.clear();
  advanceLine();
}

void Console::swapTextRow(int row, TextCell (&cells)[kTextColumns]) {
  TextCell(&shown)[kTextColumns] = text_.cells[std::clamp(row, 1, kTextRows) - 1];
  for (int c = 0; c < kTextColumns; ++c) std::swap(shown[c], cells[c]);
  ++text_.generation;
}

TextCell Console::readTextCell(int row, int column) {
  boundary();
  return text_.cells[std::clamp(row, 1, kTextRows) - 1][std::clamp(column, 1, kTextColumns) - 1];
}

// --- graphics screen --------------------------------------------------------------

void Console::requestScreen(int colourMode) {
  boundary();
  if (!screenOpen_) {
    if (frontEnd_) frontEnd_->openScreen(*this);
    screenOpen_ = true;
  }
  selectColourMode(colourMode);
}

void Console::selectColourMode(int mode) {
  boundary();
  if (mode == 3 && frontEnd_ && !frontEnd_->hasColourMode3())
    throw FatalError("this display cannot show colour mode 3");
  if (mode != 3 && mode != 0) throw FatalError("unknown colour mode " + std::to_string(mode));
  if (mode != gfx_.colourMode || gfx_.generation == 0) {
    gfx_.colourMode = mode;
    gfx_.palette = mode == 3 ? kDefaultAnaloguePalette : kDefaultDigitalPalette;
  }
  ++gfx_.generation;
}

void Console::setPalette(int entry, int code) {
  boundary();
  if (entry < 0 || entry > 15) return;
  gfx_.palette[entry] = static_cast<std::uint16_t>(gfx_.colourMode == 3 ? (code & 0xFFF) : (code & 7));
  ++gfx_.generation;
}

Rgb shownColour(const GraphicsState& g, int colour) {
  if (g.colourMode == 3) {
    const std::uint16_t code = g.palette[colour & 15];
    return Rgb{static_cast<std::uint8_t>(((code >> 4) & 15) * 17), static_cast<std::uint8_t>(((code >> 8) & 15) * 17),
               static_cast<std::uint8_t>((code & 15) * 17)};
  }
  const std::uint16_t d = g.palette[colour & 7];
  return Rgb{static_cast<std::uint8_t>((d & 2) ? 255 : 0), static_cast<std::uint8_t>((d & 4) ? 255 : 0),
             static_cast<std::uint8_t>((d & 1) ? 255 : 0)};
}

Rgb textColourRgb(int colour) {
  return Rgb{static_cast<std::uint8_t>((colour & 4) ? 255 : 0), static_cast<std::uint8_t>((colour & 2) ? 255 : 0),
             static_cast<std::uint8_t>((colour & 1) ? 255 : 0)};
}

// --- keyboard -----------------------------------------------------------------------

std::uint8_t Console::latestKeyCode() {
  boundary();
  if (frontEnd_) frontEnd_->refresh(*this);
  if (!keys_.pendingEvents.empty()) {
    keys_.latestCode = keys_.pendingEvents.front();
    keys_.pendingEvents.pop_front();
  }
  return keys_.latestCode;
}

void Console::showFor(std::chrono::milliseconds duration) {
  boundary();
  if (frontEnd_) frontEnd_->hold(*this, duration);
}

int Console::takeTypeAhead() {
  boundary();
  if (keys_.typeAhead.empty()) return -1;
  const int c = keys_.typeAhead.front();
  keys_.typeAhead.pop_front();
  return c;
}

void Console::flushTypeAhead() {
  boundary();
  keys_.typeAhead.clear();
}

void Console::defineTrapKey(std::uint8_t shiftState, std::uint8_t scanCode, std::function<void()> handler) {
  boundary();
  trapShift_ = shiftState;
  trapScan_ = scanCode;
  trapHandler_ = std::move(handler);
  trapDefined_ = true;
}

void Console::enableTrap() {
  boundary();
  trapEnabled_ = true;
}

void Console::keyEvent(std::uint8_t scanCode, bool pressed) {
  constexpr std::size_t kMaxPending = 64;
  if (keys_.pendingEvents.size() >= kMaxPending) return;
  keys_.pendingEvents.push_back(static_cast<std::uint8_t>(pressed ? scanCode : (scanCode | scan::release)));
}

void Console::typed(std::uint8_t byte) {
  if (keys_.typeAhead.size() < KeyboardState::typeAheadCapacity) keys_.typeAhead.push_back(byte);
}

void Console::trapKeyStruck(std::uint8_t shiftState, std::uint8_t scanCode) {
  if (trapDefined_ && trapEnabled_ && shiftState == trapShift_ && scanCode == trapScan_) trapPending_ = true;
}

bool Console::takesKeys() const { return frontEnd_ == nullptr || frontEnd_->takesKeys(); }

}  // namespace kov
