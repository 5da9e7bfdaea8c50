#include "hardcopy/Hardcopy.h"

#include <array>
#include <chrono>
#include <string>

#include "machine/Console.h"
#include "machine/Glyphs.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "platform/Printer.h"

namespace kov {

namespace {

constexpr int kDotRows = 400;
constexpr int kMessageRow = kTextRows;
constexpr std::chrono::milliseconds kFailureShown{3000};
constexpr std::chrono::milliseconds kFileNameShown{2000};

std::uint8_t cellDots(const CharacterPattern& pattern, const TextCell& cell, int r) {
  const auto& row = pattern.rows[static_cast<std::size_t>(r)];
  std::uint8_t dots = cell.rightHalf() ? row[1] : row[0];
  if (cell.reversed()) dots = static_cast<std::uint8_t>(~dots);
  return dots;
}

// Each pair of neighbouring dots becomes one dot, in bits 3..0.
std::uint8_t packHalfSize(std::uint8_t dots) {
  return static_cast<std::uint8_t>(((dots & 0xC0) ? 8 : 0) | ((dots & 0x30) ? 4 : 0) | ((dots & 0x0C) ? 2 : 0) |
                                   ((dots & 0x03) ? 1 : 0));
}

int colourNumberOf(const TextCell& cell) {
  return colourOfAttribute(cell.attribute) | (cell.reversed() ? 8 : 0) | (cell.blinking() ? 16 : 0);
}

std::string sjisOf(std::uint16_t jis) {
  const std::uint16_t s = sjisFromJis(jis);
  return std::string{static_cast<char>(s >> 8), static_cast<char>(s & 0xFF)};
}

void putCell(Console& console, int column, const TextCell& cell, const std::string& bytes) {
  console.setCursor(kMessageRow, column);
  console.setTextColour(colourNumberOf(cell));
  console.writeText(bytes);
}

bool pairedHalves(const TextCell& left, const TextCell& right) {
  return left.fullWidth() && !left.rightHalf() && right.rightHalf() && left.jis() == right.jis() &&
         left.attribute == right.attribute;
}

// Writes a saved row back with the ordinary text operations. A full-width character is
// written once for both its cells; a right half whose left half was overwritten is
// rebuilt first, so that the cell written over its left half can follow.
void restoreRow(Console& console, const std::array<TextCell, kTextColumns>& saved) {
  for (int c = 1; c < kTextColumns; ++c)
    if (saved[c].rightHalf() && !pairedHalves(saved[c - 1], saved[c])) putCell(console, c, saved[c], sjisOf(saved[c].jis()));
  for (int c = 0; c < kTextColumns; ++c) {
    const TextCell& cell = saved[static_cast<std::size_t>(c)];
    if (cell.rightHalf()) continue;
    if (!cell.fullWidth()) {
      putCell(console, c + 1, cell, std::string(1, static_cast<char>(cell.code)));
    } else if (c + 1 < kTextColumns) {
      putCell(console, c + 1, cell, sjisOf(cell.jis()));
    } else {
      // A full-width character cannot start in the last column; its left half alone shows nothing.
      putCell(console, c + 1, cell, " ");
    }
  }
}

// The message padded or cut to exactly one row, so that writing it never wraps.
std::string rowOfText(const std::string& sjis) {
  std::string out;
  int cells = 0;
  for (std::size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    const bool wide = isLeadByte(b) && i + 1 < sjis.size() && isTrailByte(static_cast<std::uint8_t>(sjis[i + 1]));
    const int width = wide ? 2 : 1;
    if (cells + width > kTextColumns) break;
    const bool control = !wide && b < 0x20;
    out.append(control ? std::string(" ") : sjis.substr(i, static_cast<std::size_t>(width)));
    cells += width;
    i += static_cast<std::size_t>(width);
  }
  out.append(static_cast<std::size_t>(kTextColumns - cells), ' ');
  return out;
}

}  // namespace

void printScreen(Console& console, Printer& printer, std::uint16_t planeMask, std::uint16_t halfSize) {
  std::array<std::uint8_t, kDotRows> line;
  printer.beginJob();
  for (int c = kTextColumns - 1; c >= 0; --c) {
    sendPrinterBytes(printer, "\r\n\x1bH");
    sendPrinterBytes(printer, halfSize == 0 ? "\x1bT12\x1b" "D" : "\x1bT06\x1bM");
    line.fill(0);
    CharacterPattern pattern;
    TextCell cell;
    for (int y = 0; y < kDotRows; ++y) {
      const int t = y / 16, r = y % 16;
      if (r == 0) {
        cell = console.readTextCell(t + 1, c + 1);
        pattern = readCharacterPattern(cell.fullWidth() ? cell.jis() : static_cast<std::uint16_t>(0x8000 | cell.code));
      }
      std::uint8_t dots = cellDots(pattern, cell, r);
      for (int plane = 0; plane < 3; ++plane)
        if (planeMask & (1u << plane)) dots |= console.readPlaneByte(plane, y, c);
      if (halfSize != 0) dots = packHalfSize(dots);
      line[static_cast<std::size_t>(y)] = dots;
    }
    sendPrinterBytes(printer, "\x1bS0400");
    sendPrinterBytes(printer, std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
  }
  sendPrinterBytes(printer, "\r\n\x1b" "c1");
  printer.endJob();
}

void sendPrinterBytes(Printer& printer, std::string_view bytes) {
  for (char c : bytes) printer.sendByte(static_cast<std::uint8_t>(c));
}

void HardcopyDesk::onKey(Console& console, Printer& printer, const Catalogue& catalogue) {
  // One job at a time: the key does nothing while the last one is still being written.
  if (printing_) return;
  // The message of the last hardcopy is not part of the next.
  putRowBack(console);
  try {
    printScreen(console, printer, 1, 0);
    printing_ = true;
  } catch (const PrinterError& e) {
    showMessage(console, shiftJisBytes(catalogue.tr("印刷できません: ")) + sjisFromUtf8(e.what()), kFailureShown);
  }
}

void HardcopyDesk::tend(Console& console, Printer& printer, std::chrono::steady_clock::time_point now,
                        const Catalogue& catalogue) {
  if (printing_) {
    try {
      if (printer.moveOn()) {
        printing_ = false;
        if (const std::string file = printer.lastJobFile(); !file.empty())
          showMessage(console, shiftJisBytes(catalogue.tr("印刷しました: ")) + sjisFromUtf8(file), kFileNameShown);
      }
    } catch (const PrinterError& e) {
      printing_ = false;
      showMessage(console, shiftJisBytes(catalogue.tr("印刷できません: ")) + sjisFromUtf8(e.what()), kFailureShown);
    }
  }
  // A message's time runs from the first step that sees it.
  if (messageUp_ && !messageTimed_) {
    messageUntil_ = now + messageFor_;
    messageTimed_ = true;
  }
  if (messageUp_ && now >= messageUntil_) putRowBack(console);
}

void HardcopyDesk::screenCleared() { messageUp_ = false; }

void HardcopyDesk::showMessage(Console& console, const std::string& sjis, std::chrono::milliseconds duration) {
  const TextSurface& text = console.text();
  if (!messageUp_)
    for (int c = 0; c < kTextColumns; ++c) saved_[static_cast<std::size_t>(c)] = text.cells[kMessageRow - 1][c];
  const int colour = text.colour;
  const int cursorRow = text.cursorRow, cursorColumn = text.cursorColumn;
  console.setCursor(kMessageRow, 1);
  console.setTextColour(7 + 8);
  console.writeText(rowOfText(sjis));
  console.setTextColour(colour);
  console.setCursor(cursorRow, cursorColumn);
  messageUp_ = true;
  messageTimed_ = false;
  messageFor_ = duration;
}

void HardcopyDesk::putRowBack(Console& console) {
  if (!messageUp_) return;
  messageUp_ = false;
  const TextSurface& text = console.text();
  const int colour = text.colour;
  const int cursorRow = text.cursorRow, cursorColumn = text.cursorColumn;
  restoreRow(console, saved_);
  console.setTextColour(colour);
  console.setCursor(cursorRow, cursorColumn);
}

}  // namespace kov
