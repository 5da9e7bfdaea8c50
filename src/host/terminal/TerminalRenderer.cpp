#include "host/terminal/TerminalRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "machine/Composition.h"
#include "machine/ShiftJis.h"
#include "machine/Tint.h"

namespace kov {

namespace {

// Colours of a shown cell: an 8-colour text colour, a 24-bit colour, or "any" for a
// blank whose foreground is never seen.
constexpr std::uint32_t kTextColourTag = 1u << 24;
constexpr std::uint32_t kRgbTag = 2u << 24;
constexpr std::uint32_t kAnyColour = 0;
constexpr std::uint32_t textColour(int n) { return kTextColourTag | static_cast<std::uint32_t>(n & 7); }
constexpr std::uint32_t rgbColour(Rgb c) {
  return kRgbTag | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

namespace flag {
constexpr std::uint8_t reverse = 1, blink = 2, wideLeft = 4, wideRight = 8;
}

constexpr int kCellWidth = kGfxWidth / kTextColumns;  // 8 pixels
constexpr int kCellHeight = kGfxHeight / kTextRows;   // 16 pixels
// A colour that covers a twentieth of the page or more is a filled area, not a line.
constexpr long kFilledShare = static_cast<long>(kGfxWidth) * kGfxHeight / 20;

// Characters that every terminal draws two columns wide (East Asian Wide and Fullwidth).
bool alwaysWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}
// Characters that every terminal draws one column wide.
bool alwaysNarrow(char32_t c) {
  return c < 0x80 || (c >= 0x2800 && c <= 0x28FF) || (c >= 0xFF61 && c <= 0xFFDC);
}

// A two-cell box piece in a terminal that draws it one column wide: the piece and a
// line piece, placed so that the box stays closed.
const char* narrowBoxPiece(char32_t c) {
  switch (c) {
    case 0x250F: return " \u250F";        // top left
    case 0x2501: return "\u2501\u2501";  // horizontal
    case 0x2513: return "\u2501\u2513";  // top right
    case 0x2503: return " \u2503";        // vertical
    case 0x2517: return " \u2517";        // bottom left
    case 0x251B: return "\u2501\u251B";  // bottom right
    default: return nullptr;
  }
}

// Nearest colour of the xterm 256-colour set (cube 16..231, greys 232..255).
// At night only the reds of the cube and black, so that no green or blue comes in.
int xterm256(Rgb c, bool night) {
  const int r = c.r, g = c.g, b = c.b;
  constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  auto nearestLevel = [&](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
    return best;
  };
  const int ri = nearestLevel(r), gi = night ? 0 : nearestLevel(g), bi = night ? 0 : nearestLevel(b);
  if (night) return 16 + 36 * ri;
  auto dist = [&](int cr, int cg, int cb) { return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b); };
  const int cubeDist = dist(levels[ri], levels[gi], levels[bi]);
  const int grey = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
  const int greyLevel = 8 + 10 * grey;
  if (dist(greyLevel, greyLevel, greyLevel) < cubeDist) return 232 + grey;
  return 16 + 36 * ri + 6 * gi + bi;
}

void appendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

void appendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, column);
  out += 'H';
}

// The 16 colours of the ANSI set as xterm shows them.
constexpr Rgb kAnsi16[16] = {{0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0},
                             {0, 0, 238},     {205, 0, 205},   {0, 205, 205},   {229, 229, 229},
                             {127, 127, 127}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                             {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

Rgb nightColour(Rgb c) { return tinted(c, Tint::night); }

// Text colours have blue in bit 0 and red in bit 2; ANSI colours the other way round.
int ansiOfText(int n) { return ((n & 1) << 2) | (n & 2) | ((n >> 2) & 1); }

int distance(Rgb a, int r, int g, int b) { return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b); }

// Nearest of the 16 colours; at night only black and the two reds, so that no green or
// blue comes in.
int ansi16(Rgb c, bool night) {
  int best = 0;
  for (int i = 1; i < 16; ++i) {
    if (night && i != 1 && i != 9) continue;
    if (distance(c, kAnsi16[i].r, kAnsi16[i].g, kAnsi16[i].b) <
        distance(c, kAnsi16[best].r, kAnsi16[best].g, kAnsi16[best].b))
      best = i;
  }
  return best;
}

Rgb rgbOf(std::uint32_t colour) {
  return Rgb{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
             static_cast<std::uint8_t>(colour)};
}

// A 256-colour index as red, green, blue.
Rgb rgbOf256(int n) {
  if (n < 16) return kAnsi16[n];
  if (n >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (n - 232));
    return Rgb{v, v, v};
  }
  constexpr std::uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
  const int i = n - 16;
  return Rgb{levels[i / 36], levels[(i / 6) % 6], levels[i % 6]};
}

}  // namespace

struct TerminalRenderer::Pen {
  bool known = false;
  std::uint32_t fg = kAnyColour, bg = kAnyColour;
  bool reverse = false, blink = false;
};

ScreenOrigin screenOrigin(TerminalSize size) {
  return ScreenOrigin{std::max(0, (size.rows - kTextRows) / 2), std::max(0, (size.columns - kTextColumns) / 2)};
}

void TerminalRenderer::moveTo(std::string& out, int row, int column) const {
  appendCursorPosition(out, origin_.row + row, origin_.column + column);
}

// A text colour number (0..7): as an ANSI colour by day, as its night red at night.
std::uint32_t TerminalRenderer::shownTextColour(int n) const {
  if (!options_.night) return textColour(n);
  return rgbColour(tintedText(textColourRgb(n), Tint::night));
}

// A braille cell's dot colour. Sixteen colours at night hold only black and the two reds,
// so the dim disc turns as black as the lines drawn on it: dots that would take their
// cell's background colour are shown in the other of black and red instead.
std::uint32_t TerminalRenderer::dotColour(const GfxCell& cell) const {
  if (!options_.night || options_.colours != ColourDepth::colours16) return cell.fg;
  const int bg = ansi16(rgbOf(cell.bg), true);
  if (ansi16(rgbOf(cell.fg), true) != bg) return cell.fg;
  return rgbColour(kAnsi16[bg == 0 ? 1 : 0]);
}

void TerminalRenderer::appendColour(std::string& out, std::uint32_t colour, bool background) const {
  if ((colour & 0xFF000000u) == kTextColourTag) {
    appendNumber(out, (background ? 40 : 30) + ansiOfText(static_cast<int>(colour & 7)));
    return;
  }
  const Rgb c = rgbOf(colour);
  switch (options_.colours) {
    case ColourDepth::trueColour:
      out += background ? "48;2;" : "38;2;";
      appendNumber(out, c.r);
      out += ';';
      appendNumber(out, c.g);
      out += ';';
      appendNumber(out, c.b);
      return;
    case ColourDepth::colours256:
      out += background ? "48;5;" : "38;5;";
      appendNumber(out, xterm256(c, options_.night));
      return;
    case ColourDepth::colours16: {
      const int n = ansi16(c, options_.night);
      appendNumber(out, (n < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (n & 7));
      return;
    }
  }
}

std::uint32_t TerminalRenderer::encoded(Rgb c) { return rgbColour(c); }

Rgb TerminalRenderer::sentRgb(std::uint32_t colour) const {
  if ((colour & 0xFF000000u) == kTextColourTag) {
    return kAnsi16[ansiOfText(static_cast<int>(colour & 7))];
  }
  const Rgb c = rgbOf(colour);
  switch (options_.colours) {
    case ColourDepth::trueColour: return c;
    case ColourDepth::colours256: return rgbOf256(xterm256(c, options_.night));
    case ColourDepth::colours16: return kAnsi16[ansi16(c, options_.night)];
  }
  return c;
}

void TerminalRenderer::setPen(Pen& pen, const ShownCell& cell, std::string& out) const {
  const bool reverse = (cell.flags & flag::reverse) != 0, blink = (cell.flags & flag::blink) != 0;
  const bool fgMatters = cell.fg != kAnyColour;
  std::string params;
  auto add = [&](auto&& writer) {
    if (!params.empty()) params += ';';
    writer();
  };
  if (!pen.known) {
    params = "0";
    pen = Pen{.known = true};
  }
  if (reverse != pen.reverse) add([&] { params += reverse ? "7" : "27"; });
  if (blink != pen.blink) add([&] { params += blink ? "5" : "25"; });
  if (fgMatters && cell.fg != pen.fg) add([&] { appendColour(params, cell.fg, false); });
  if (cell.bg != pen.bg) add([&] { appendColour(params, cell.bg, true); });
  pen.reverse = reverse;
  pen.blink = blink;
  if (fgMatters) pen.fg = cell.fg;
  pen.bg = cell.bg;
  if (params.empty()) return;
  out += "\x1b[";
  out += params;
  out += 'm';
}

void TerminalRenderer::setOptions(RenderOptions options) {
  options.cellWidth = std::clamp(options.cellWidth, 1, 64);
  options.cellHeight = std::clamp(options.cellHeight, 1, 128);
  if (options.colours != options_.colours || options.night != options_.night || options.wideAmbiguous != options_.wideAmbiguous ||
      options.sixel != options_.sixel || options.cellWidth != options_.cellWidth ||
      options.cellHeight != options_.cellHeight)
    sentValid_ = false;
  if (options.night != options_.night) analysedColourMode_ = -1;  // every shown colour anew
  if (options.sixel != options_.sixel) analysedPixels_.clear();   // every cell counted anew
  options_ = options;
}

// --- the graphics page, cell by cell ---------------------------------------------------

// Counts a cell's pixels, and finds its line pixels: those that no 3 x 3 square of their
// own colour covers (what an opening of each colour's area takes away: lines and dots a
// pixel or two wide, not the inside or the edge of a filled area).
void TerminalRenderer::countCell(const GfxPage& page, int row, int column) {
  CellCount& count = counts_[row][column];
  for (int c = 0; c < 16; ++c) pageTotals_[c] -= count.pixels[c];
  count = CellCount{};
  const int x0 = column * kCellWidth, y0 = row * kCellHeight;
  auto at = [&](int x, int y) { return page[static_cast<std::size_t>(y * kGfxWidth + x)] & 15; };
  // Whether the 3 x 3 square centred at each pixel of the cell and a margin of one is all
  // of its centre's colour.
  constexpr int kW = kCellWidth + 2, kH = kCellHeight + 2;
  bool square[kH][kW] = {};
  for (int j = 0; j < kH; ++j) {
    const int y = y0 + j - 1;
    if (y < 1 || y >= kGfxHeight - 1) continue;
    for (int i = 0; i < kW; ++i) {
      const int x = x0 + i - 1;
      if (x < 1 || x >= kGfxWidth - 1) continue;
      const int c = at(x, y);
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy)
        for (int dx = -1; dx <= 1 && all; ++dx) all = at(x + dx, y + dy) == c;
      square[j][i] = all;
    }
  }
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const int c = at(x0 + x, y0 + y);
      ++count.pixels[c];
      const std::size_t block = static_cast<std::size_t>((y / 4) * 2 + x / 4);
      count.blocks[block] |= static_cast<std::uint16_t>(1u << c);
      bool covered = false;
      for (int dy = 0; dy <= 2 && !covered; ++dy)
        for (int dx = 0; dx <= 2 && !covered; ++dx)
          covered = square[y + dy][x + dx] && at(x0 + x + dx - 1, y0 + y + dy - 1) == c;
      if (!covered) count.lineBlocks[block] |= static_cast<std::uint16_t>(1u << c);
    }
  }
  for (int c = 0; c < 16; ++c) pageTotals_[c] += count.pixels[c];
}

// The background is the colour that covers most of the cell. The dots show a line: the
// line pixels of one colour, or every pixel of a colour too rare on the page to be a
// filled area (a marker). Where a cell holds more than one, the colour that is rarest on
// the page wins, so that a marker of a few pixels stays visible over the lines it
// crosses. So a filled area (a disc) only ever shows as the cells' background, and its
// edge makes no dots.
void TerminalRenderer::decideCell(int row, int column) {
  const CellCount& count = counts_[row][column];
  int total[16] = {};  // by the first drawing colour of each shown colour
  std::uint16_t lines = 0;
  for (int c = 0; c < 16; ++c)
    if (count.pixels[c] != 0) total[firstOfShown_[c]] += count.pixels[c];
  for (std::uint16_t b : count.lineBlocks)
    for (int c = 0; c < 16; ++c)
      if (b & (1u << c)) lines |= static_cast<std::uint16_t>(1u << firstOfShown_[c]);
  int bg = -1;
  for (int c = 0; c < 16; ++c)
    if (total[c] != 0 && (bg < 0 || total[c] > total[bg])) bg = c;
  int fg = -1;
  for (int c = 0; c < 16; ++c) {
    if (total[c] == 0 || c == bg || (filled_[c] && !(lines & (1u << c)))) continue;
    if (fg < 0 || rarity_[c] < rarity_[fg] || (rarity_[c] == rarity_[fg] && total[c] > total[fg])) fg = c;
  }
  GfxCell& cell = gfxCells_[row][column];
  if (bg < 0) {  // not counted: under the sixel picture
    cell = GfxCell{};
    return;
  }
  cell.bg = shown_[bg];
  cell.fg = fg < 0 ? cell.bg : shown_[fg];
  cell.dots = 0;
  if (fg < 0) return;
  std::uint16_t fgColours = 0;
  for (int c = 0; c < 16; ++c)
    if (firstOfShown_[c] == fg) fgColours |= static_cast<std::uint16_t>(1u << c);
  const auto& dotBlocks = filled_[fg] ? count.lineBlocks : count.blocks;
  // Braille dot bits by block: left column 0, 1, 2, 6; right column 3, 4, 5, 7.
  constexpr std::uint8_t kDotBit[8] = {0x01, 0x08, 0x02, 0x10, 0x04, 0x20, 0x40, 0x80};
  for (int b = 0; b < 8; ++b)
    if (dotBlocks[static_cast<std::size_t>(b)] & fgColours) cell.dots |= kDotBit[b];
}

// The shown colour of each drawing colour, and which drawing colours are shown alike.
// True when the palette or the colour mode changed since the last analysis.
inline bool TerminalRenderer::analysePalette(const GraphicsState& g) {
  if (g.colourMode == analysedColourMode_ && g.palette == analysedPalette_) return false;
  for (int c = 0; c < 16; ++c) {
    const Rgb day = shownColour(g, c);
    shown_[c] = rgbColour(options_.night ? nightColour(day) : day);
  }
  // Drawing colours that are shown alike count as one colour.
  for (int c = 0; c < 16; ++c) {
    firstOfShown_[c] = c;
    for (int d = 0; d < c; ++d)
      if (shown_[d] == shown_[c]) {
        firstOfShown_[c] = d;
        break;
      }
  }
  analysedColourMode_ = g.colourMode;
  analysedPalette_ = g.palette;
  return true;
}

// The cells whose pixels changed since the last analysis, with their neighbours (the line
// pixels of a cell depend on the pixels next to it), marked in `recount`; the page's
// pixels are kept for the next time. True when any cell changed.
inline bool TerminalRenderer::findChangedCells(const GfxPage& page, CellMarks& recount) {
  const bool firstTime = analysedPixels_.size() != page.size();
  if (firstTime) analysedPixels_.assign(page.size(), 0xFF);
  bool changed = firstTime;
  const std::size_t bandBytes = static_cast<std::size_t>(kGfxWidth) * kCellHeight;
  for (int row = 0; row < kTextRows; ++row) {
    const std::uint8_t* now = page.data() + row * bandBytes;
    std::uint8_t* before = analysedPixels_.data() + row * bandBytes;
    if (!firstTime && std::memcmp(now, before, bandBytes) == 0) continue;
    for (int column = 0; column < kTextColumns; ++column) {
      bool same = !firstTime;
      for (int y = 0; y < kCellHeight && same; ++y) {
        const std::size_t at = static_cast<std::size_t>(y * kGfxWidth + column * kCellWidth);
        same = std::memcmp(now + at, before + at, kCellWidth) == 0;
      }
      if (same) continue;
      // The picture's columns need no graphics cells: the picture shows them.
      for (int r = std::max(row - 1, 0); r <= std::min(row + 1, kTextRows - 1); ++r)
        for (int c = std::max(column - 1, 0); c <= std::min(column + 1, kTextColumns - 1); ++c)
          recount[r][c] = !(options_.sixel && c < kSixelColumns);
      changed = true;
    }
    std::memcpy(before, now, bandBytes);
  }
  return changed;
}

// The shown colours ranked by their share of the page, rarest first, and which of them
// fill a large part of it.
inline std::array<int, 16> TerminalRenderer::rankColours() {
  std::array<int, 16> rarity{};
  long byShown[16] = {};
  for (int c = 0; c < 16; ++c) byShown[firstOfShown_[c]] += pageTotals_[c];
  for (int c = 0; c < 16; ++c) {
    int rank = 0;
    for (int d = 0; d < 16; ++d)
      if (byShown[d] < byShown[c] || (byShown[d] == byShown[c] && d < c)) ++rank;
    rarity[c] = rank;
    const bool filled = byShown[c] >= kFilledShare;
    if (filled != filled_[c]) rarity_[c] = -1;  // every cell is decided again
    filled_[c] = filled;
  }
  return rarity;
}

void TerminalRenderer::analyseGraphics(const GraphicsState& g) {
  const GfxPage& page = g.pages[static_cast<std::size_t>(g.displayPage & 1)];
  const bool paletteChanged = analysePalette(g);
  CellMarks recount{};
  const bool countsChanged = findChangedCells(page, recount);
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column)
      if (recount[row][column]) countCell(page, row, column);
  const std::array<int, 16> rarity = countsChanged || paletteChanged ? rankColours() : rarity_;
  // A new ranking decides every cell again; otherwise only the cells counted again.
  const bool all = paletteChanged || rarity != rarity_;
  rarity_ = rarity;
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column)
      if (all || recount[row][column]) {
        decideCell(row, column);
        gfxRowsChanged_[row] = true;
      }
}

// --- composing the frame -------------------------------------------------------------------

void TerminalRenderer::compose(const TextSurface& text, const RowFlags& rows) {
  static constexpr GfxCell kPictureMargin{rgbColour(Rgb{0, 0, 0}), rgbColour(Rgb{0, 0, 0}), 0};
  Grid& grid = next_;
  for (int r = 0; r < kTextRows; ++r) {
    if (!rows[r]) continue;
    for (int c = 0; c < kTextColumns; ++c) {
      const TextCell& t = text.cells[r][c];
      ShownCell& s = grid[r][c];
      if (options_.sixel && c < kSixelColumns && r < sixelRows_ && !sixel_.textAsCells()[r][c]) {
        s = ShownCell{0, kAnyColour, kAnyColour, 0};
        continue;
      }
      // In the picture's columns the cells (text that runs on past them, the row below
      // the picture) stand on the black of the picture's margin: the picture holds the
      // graphics, and no cell shows the terminal's own background.
      const GfxCell& g = options_.sixel && c < kSixelColumns ? kPictureMargin : gfxCells_[r][c];
      if (t.transparent()) {
        s = g.dots == 0 ? ShownCell{' ', kAnyColour, g.bg, 0} : ShownCell{0x2800u + g.dots, dotColour(g), g.bg, 0};
        continue;
      }
      const std::uint8_t attributes = static_cast<std::uint8_t>((t.reversed() ? flag::reverse : 0) |
                                                                (t.blinking() ? flag::blink : 0));
      s = ShownCell{' ', shownTextColour(colourOfAttribute(t.attribute)), g.bg, attributes};
      if (!t.fullWidth()) {
        s.ch = unicodeOfHalfWidth(t.code);
        continue;
      }
      // A full-width character: its left half followed by its right half. A half left
      // alone by a later write shows as a blank.
      const bool pairStart = !t.rightHalf() && c + 1 < kTextColumns && text.cells[r][c + 1].rightHalf() &&
                             text.cells[r][c + 1].jis() == t.jis();
      const bool pairEnd = t.rightHalf() && c > 0 && !text.cells[r][c - 1].rightHalf() &&
                           text.cells[r][c - 1].fullWidth() && text.cells[r][c - 1].jis() == t.jis();
      if (pairStart) {
        s.ch = unicodeOfJis(t.jis());
        s.flags |= flag::wideLeft;
      } else if (pairEnd) {
        s = grid[r][c - 1];
        s.flags = static_cast<std::uint8_t>((s.flags & ~flag::wideLeft) | flag::wideRight);
      }
    }
  }
}

void TerminalRenderer::emitFrame(const RowFlags& rows, std::string& out) {
  const Grid& grid = next_;
  Pen pen;
  bool cursorKnown = false;
  int cursorRow = 0, cursorColumn = 0;
  for (int r = 0; r < kTextRows; ++r) {
    if (!rows[r]) continue;
    bool dirty[kTextColumns];
    for (int c = 0; c < kTextColumns; ++c) dirty[c] = !sentValid_ || !(grid[r][c] == sent_[r][c]) || resend_[r][c];
    // Writing over one half of a two-column character blanks the other half, and a
    // character of uncertain width may spill into the next column: send those too.
    for (bool changed = true; changed;) {
      changed = false;
      for (int c = 0; c < kTextColumns; ++c) {
        if (!dirty[c]) continue;
        const std::uint8_t was = sent_[r][c].flags, now = grid[r][c].flags;
        const bool spills = !alwaysNarrow(grid[r][c].ch) && !(now & (flag::wideLeft | flag::wideRight));
        const bool right = c + 1 < kTextColumns && ((was | now) & flag::wideLeft || spills);
        const bool left = c > 0 && ((was | now) & flag::wideRight);
        if (right && !dirty[c + 1]) dirty[c + 1] = changed = true;
        if (left && !dirty[c - 1]) dirty[c - 1] = changed = true;
      }
    }
    for (int c = 0; c < kTextColumns; ++c) {
      if (!dirty[c]) continue;
      const ShownCell& cell = grid[r][c];
      if (cell.flags & flag::wideRight) continue;  // sent with its left half
      if (cell.ch == 0) continue;                   // the sixel picture shows there
      if (!cursorKnown || cursorRow != r || cursorColumn != c) moveTo(out, r + 1, c + 1);
      setPen(pen, cell, out);
      cursorKnown = cell.ch < 0x80;
      cursorRow = r;
      cursorColumn = c + 1;
      if (cell.ch < 0x80) {
        out += static_cast<char>(cell.ch);
        continue;
      }
      // After anything beyond ASCII the next cell is placed explicitly, whatever width
      // the terminal gave the character.
      if ((cell.flags & flag::wideLeft) && !options_.wideAmbiguous && !alwaysWide(cell.ch)) {
        // Drawn one column wide: fill the second column of its two.
        if (const char* narrowForm = narrowBoxPiece(cell.ch)) {
          out += narrowForm;
        } else {
          appendUtf8(out, cell.ch);
          out += ' ';
        }
        continue;
      }
      appendUtf8(out, cell.ch);
    }
    sent_[r] = grid[r];
  }
  sentValid_ = true;
  resend_ = {};
}

// --- the sixel picture ------------------------------------------------------------------

// The sixel picture over the left columns (host/terminal/SixelPicture.h): only the part
// that changed since the last frame is sent; the text cells over it are sent again after it.
void TerminalRenderer::sendSixelPatch(const TextSurface& text, const GraphicsState& g, std::string& out) {
  const auto cells = sixel_.update(text, g, {options_.cellWidth, options_.cellHeight, options_.night}, sixelRows_,
                                   !sentValid_);
  if (!cells) return;
  moveTo(out, cells->top + 1, cells->left + 1);
  sixel_.appendPatch(out);
  resend_ = sixel_.textAsCells();
}

void TerminalRenderer::smallTerminalMessage(TerminalSize size, std::string& out) const {
  std::string message = "kov needs a terminal of at least " + std::to_string(kTextColumns) + " x " +
                        std::to_string(kLeastRows) + " (now " + std::to_string(size.columns) + " x " +
                        std::to_string(size.rows) + ")";
  const int width = std::max(size.columns, 1);
  if (static_cast<int>(message.size()) > width) message.resize(static_cast<std::size_t>(width));
  const int row = std::max(size.rows, 1) / 2 + 1;
  const int column = (width - static_cast<int>(message.size())) / 2 + 1;
  out += "\x1b[0m\x1b[H\x1b[2J";
  appendCursorPosition(out, std::min(row, std::max(size.rows, 1)), column);
  out += message;
}

// A terminal one row short (80 x 24, the usual default): the last row's text (the
// notices) stands on the row above it, in the cells it takes, over what is there; the rest
// of that row shows as usual, and the last row's graphics are left out.
const TextSurface& TerminalRenderer::foldLastRow(const TextSurface& text) {
  foldedText_ = text;
  TextCell(&above)[kTextColumns] = foldedText_.cells[kTextRows - 2];
  const TextCell(&last)[kTextColumns] = text.cells[kTextRows - 1];
  for (int c = 0; c < kTextColumns; ++c)
    if (!last[c].transparent()) above[c] = last[c];
  for (TextCell& cell : foldedText_.cells[kTextRows - 1]) cell = TextCell{};
  return foldedText_;
}

std::string TerminalRenderer::render(const Console& console, TerminalSize size) {
  std::string out;
  if (size.columns < kTextColumns || size.rows < kLeastRows) {
    if (!smallShown_ || !(size == smallSize_)) smallTerminalMessage(size, out);
    smallShown_ = true;
    smallSize_ = size;
    sentValid_ = false;
    return out;
  }
  if (smallShown_) {
    smallShown_ = false;
    sentValid_ = false;
  }
  const ScreenOrigin origin = screenOrigin(size);
  const bool folded = size.rows < kTextRows;
  if (folded != folded_) sentValid_ = false;
  folded_ = folded;
  // A picture that reaches the terminal's last row would scroll it: then the last row
  // shown is drawn in cells.
  const int rowsShown = folded ? kTextRows - 1 : kTextRows;
  const int sixelRows = origin.row + rowsShown < size.rows ? rowsShown : rowsShown - 1;
  if (sixelRows != sixelRows_) {
    sentValid_ = false;
    analysedPixels_.clear();
  }
  sixelRows_ = sixelRows;
  if (origin.row != origin_.row || origin.column != origin_.column) sentValid_ = false;
  origin_ = origin;
  const GraphicsState& g = console.graphics();
  if (sentValid_ && console.text().generation == textGeneration_ && g.generation == gfxGeneration_) return out;
  const TextSurface& text = folded ? foldLastRow(console.text()) : console.text();
  if (g.generation != gfxGeneration_ || analysedColourMode_ < 0) analyseGraphics(g);
  textGeneration_ = console.text().generation;
  gfxGeneration_ = g.generation;
  // Only rows whose text or graphics changed are looked at again.
  RowFlags rows{};
  for (int r = 0; r < kTextRows; ++r) {
    rows[r] = !sentValid_ || gfxRowsChanged_[r] ||
              std::memcmp(text.cells[r], composedText_[r].data(), sizeof text.cells[r]) != 0;
    if (rows[r]) std::memcpy(composedText_[r].data(), text.cells[r], sizeof text.cells[r]);
  }
  if (folded) rows[kTextRows - 1] = false;  // not on the terminal: its text is on the row above
  gfxRowsChanged_ = RowFlags{};
  if (!sentValid_) out += "\x1b[0m\x1b[H\x1b[2J";
  if (options_.sixel) {
    sendSixelPatch(text, g, out);
    for (int r = 0; r < kTextRows; ++r)
      for (int c = 0; c < kSixelColumns; ++c) rows[r] = rows[r] || resend_[r][c];
  }
  compose(text, rows);
  emitFrame(rows, out);
  return out;
}

}  // namespace kov
