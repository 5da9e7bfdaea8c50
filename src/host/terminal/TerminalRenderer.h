#pragma once
// The console's screen -> the bytes that bring an ANSI/UTF-8 terminal up to date.
// Keeps the last frame that was sent and sends only the cells that differ from it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/Composition.h"
#include "machine/Console.h"
#include "host/terminal/SixelPicture.h"
#include "host/terminal/TerminalCapabilities.h"

namespace kov {

struct TerminalSize {
  int columns = kTextColumns;
  int rows = kTextRows;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

struct RenderOptions {
  ColourDepth colours = ColourDepth::colours256;
  bool night = false;          // every colour as a dim red
  bool wideAmbiguous = false;  // the terminal draws East Asian ambiguous characters two columns wide
  bool sixel = false;          // the reticle area is a sixel picture instead of braille cells
  int cellWidth = 8, cellHeight = 16;  // a cell of the terminal in pixels, for the sixel picture
};

// The fewest rows that show the screen: in 24 rows the last row's text stands on the row
// above it (see TerminalRenderer::render).
constexpr int kLeastRows = kTextRows - 1;

// Where the 80 x 25 screen stands in a terminal of this size: centred, 0-based offsets.
struct ScreenOrigin {
  int row = 0, column = 0;
};
ScreenOrigin screenOrigin(TerminalSize size);

// What one terminal cell shows.
struct ShownCell {
  char32_t ch = ' ';
  std::uint32_t fg = 0, bg = 0;  // see colour encoding in the .cpp
  std::uint8_t flags = 0;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

class TerminalRenderer {
 public:
  explicit TerminalRenderer(RenderOptions options = {}) : options_(options) {}
  void setOptions(RenderOptions options);

  // The bytes for this frame: empty when nothing changed since the last one. A terminal
  // smaller than 80 x 24 gets a message instead; in 24 rows the text of the screen's last
  // row (its notices) is drawn over the row above it, in the cells that text takes.
  std::string render(const Console& console, TerminalSize size);
  // The terminal's contents are unknown (new screen, resize, redraw): the next frame
  // clears it and sends every cell.
  void invalidate() { sentValid_ = false; }

  // What the last frame left on the terminal, for tests: row and column 1-based. A cell
  // that shows the sixel picture holds character 0.
  const ShownCell& sentCell(int row, int column) const { return sent_[row - 1][column - 1]; }
  // The colour a cell's encoded colour is sent as, for tests: red, green, blue; and the
  // encoding of a colour.
  Rgb sentRgb(std::uint32_t colour) const;
  static std::uint32_t encoded(Rgb c);
  // The last sixel picture sent, for tests: its colour registers by pixel, row by row.
  const std::vector<std::uint8_t>& lastSixel(int& width, int& height) const { return sixel_.lastPatch(width, height); }

 private:
  struct GfxCell {
    std::uint32_t fg = 0, bg = 0;
    std::uint8_t dots = 0;  // braille dot bits, set where the foreground colour is
  };
  // The pixels of one cell as counted: how many of each drawing colour, and which
  // drawing colours each of its 4 x 4 blocks holds (all pixels, and line pixels).
  struct CellCount {
    std::array<std::uint8_t, 16> pixels{};
    std::array<std::uint16_t, 8> blocks{};
    std::array<std::uint16_t, 8> lineBlocks{};  // the colours of its line pixels, by block
  };
  using Grid = std::array<std::array<ShownCell, kTextColumns>, kTextRows>;

  using CellMarks = std::array<std::array<bool, kTextColumns>, kTextRows>;
  void analyseGraphics(const GraphicsState& g);
  bool analysePalette(const GraphicsState& g);
  bool findChangedCells(const GfxPage& page, CellMarks& recount);
  std::array<int, 16> rankColours();
  void countCell(const GfxPage& page, int row, int column);
  void decideCell(int row, int column);
  using RowFlags = std::array<bool, kTextRows>;
  void compose(const TextSurface& text, const RowFlags& rows);
  void emitFrame(const RowFlags& rows, std::string& out);
  void sendSixelPatch(const TextSurface& text, const GraphicsState& g, std::string& out);
  void smallTerminalMessage(TerminalSize size, std::string& out) const;
  const TextSurface& foldLastRow(const TextSurface& text);
  std::uint32_t shownTextColour(int n) const;
  std::uint32_t dotColour(const GfxCell& cell) const;
  void appendColour(std::string& out, std::uint32_t colour, bool background) const;
  struct Pen;  // the SGR state of the terminal during a frame
  void setPen(Pen& pen, const ShownCell& cell, std::string& out) const;
  void moveTo(std::string& out, int row, int column) const;  // 1-based on the 80 x 25 screen

  RenderOptions options_;
  ScreenOrigin origin_;
  Grid sent_{};
  Grid next_{};
  std::array<std::array<TextCell, kTextColumns>, kTextRows> composedText_{};  // text of the last frame
  RowFlags gfxRowsChanged_{};
  bool sentValid_ = false;
  bool smallShown_ = false;
  bool folded_ = false;      // a terminal of 24 rows: the last row's text on the row above
  TextSurface foldedText_;
  TerminalSize smallSize_{};
  std::uint64_t textGeneration_ = 0, gfxGeneration_ = 0;

  // Analysis of the display page, kept per cell with the pixels it was made from.
  std::array<std::array<GfxCell, kTextColumns>, kTextRows> gfxCells_{};
  std::array<std::array<CellCount, kTextColumns>, kTextRows> counts_{};
  std::array<long, 16> pageTotals_{};   // pixels of each drawing colour on the analysed page
  std::array<int, 16> rarity_{};        // rank of each drawing colour's shown colour, rarest first
  std::array<bool, 16> filled_{};       // the shown colour covers a large part of the page
  std::vector<std::uint8_t> analysedPixels_;
  std::array<std::uint16_t, 16> analysedPalette_{};
  int analysedColourMode_ = -1;
  std::array<std::uint32_t, 16> shown_{};  // encoded shown colour of each drawing colour
  std::array<int, 16> firstOfShown_{};     // the lowest drawing colour shown alike

  // The sixel picture and the rows of the screen it covers; the cells to send again over
  // the picture just sent.
  SixelPicture sixel_;
  int sixelRows_ = kSixelRows;
  std::array<std::array<bool, kTextColumns>, kTextRows> resend_{};
};

}  // namespace kov
