#include "machine/Composition.h"

#include <algorithm>
#include <cstring>

#include "machine/Glyphs.h"
#include "machine/Png.h"

namespace kov {

namespace {

struct ShownColours {
  std::array<Rgb, 16> graphics;
  std::array<Rgb, 8> text;
};

ShownColours shownColours(const GraphicsState& graphics, Tint tint) {
  ShownColours shown;
  for (int i = 0; i < 16; ++i) shown.graphics[i] = tinted(shownColour(graphics, i), tint);
  for (int i = 0; i < 8; ++i) shown.text[i] = tintedText(textColourRgb(i), tint);
  return shown;
}

// One text row, or the cells `first` .. `last` of it, over dot rows 16 * row .. 16 * row + 15
// of the page.
void composeRow(const TextCell (&cells)[kTextColumns], const GfxPage& page, const ShownColours& shown, bool blinkOn,
                int row, std::uint8_t* rgb, int first = 0, int last = kTextColumns - 1) {
  for (int column = first; column <= last; ++column) {
    const TextCell& cell = cells[column];
    const CharacterPattern pattern =
        readCharacterPattern(cell.fullWidth() ? cell.jis() : static_cast<std::uint16_t>(0x8000 | cell.code));
    const int half = (pattern.widthBytes == 2 && cell.rightHalf()) ? 1 : 0;
    const bool dotsShown = (cell.attribute & attr::visible) != 0 && (blinkOn || !cell.blinking());
    const std::uint8_t invert = cell.reversed() ? 0xFF : 0x00;
    const Rgb ink = shown.text[colourOfAttribute(cell.attribute) & 7];
    for (int r = 0; r < 16; ++r) {
      const int y = row * 16 + r;
      const unsigned bits = static_cast<std::uint8_t>((dotsShown ? pattern.rows[r][half] : 0) ^ invert);
      const std::uint8_t* pixel = page.data() + static_cast<std::size_t>(y) * kGfxWidth + column * 8;
      std::uint8_t* out = rgb + (static_cast<std::size_t>(y) * kScreenWidth + column * 8) * 3;
      for (int b = 0; b < 8; ++b, out += 3) {
        const Rgb& c = (bits & (0x80u >> b)) ? ink : shown.graphics[pixel[b] & 15];
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
    }
  }
}

constexpr std::size_t kRowPixels = static_cast<std::size_t>(kGfxWidth) * 16;

// The cells of a text row whose character or dots below changed: [first, last], empty
// (first > last) when none did.
std::pair<int, int> changedCells(const TextCell (&now)[kTextColumns], const TextCell (&before)[kTextColumns],
                                 const std::uint8_t* dots, const std::uint8_t* dotsBefore) {
  int first = kTextColumns, last = -1;
  for (int c = 0; c < kTextColumns; ++c)
    if (std::memcmp(&now[c], &before[c], sizeof(TextCell)) != 0) {
      first = std::min(first, c);
      last = c;
    }
  for (int r = 0; r < 16; ++r) {
    const std::uint8_t* a = dots + static_cast<std::size_t>(r) * kGfxWidth;
    const std::uint8_t* b = dotsBefore + static_cast<std::size_t>(r) * kGfxWidth;
    if (std::memcmp(a, b, kGfxWidth) == 0) continue;
    int x = 0, y = kGfxWidth - 1;
    while (a[x] == b[x]) ++x;
    while (a[y] == b[y]) --y;
    first = std::min(first, x / 8);
    last = std::max(last, y / 8);
  }
  return {first, last};
}

}  // namespace

void composeScreen(const TextSurface& text, const GraphicsState& graphics, bool blinkOn, std::vector<std::uint8_t>& rgb,
                   Tint tint) {
  rgb.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  const ShownColours shown = shownColours(graphics, tint);
  const GfxPage& page = graphics.pages[graphics.displayPage & 1];
  for (int row = 0; row < kTextRows; ++row) composeRow(text.cells[row], page, shown, blinkOn, row, rgb.data());
}

void composeScreen(const Console& console, bool blinkOn, std::vector<std::uint8_t>& rgb, Tint tint) {
  composeScreen(console.text(), console.graphics(), blinkOn, rgb, tint);
}

bool ScreenComposer::update(const TextSurface& text, const GraphicsState& graphics, bool blinkOn, Tint tint) {
  const GfxPage& page = graphics.pages[graphics.displayPage & 1];
  const bool all = !valid_ || graphics.colourMode != colourMode_ || graphics.palette != palette_ || tint != tint_;
  const bool blinkChanged = blinkOn != blinkOn_;
  if (all) {
    rgb_.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
    colourMode_ = graphics.colourMode;
    palette_ = graphics.palette;
    tint_ = tint;
    valid_ = true;
  }
  blinkOn_ = blinkOn;
  const ShownColours shown = shownColours(graphics, tint);
  bool changed = false;
  rowChanged_.fill(false);
  cellsChanged_.fill({0, -1});
  for (int row = 0; row < kTextRows; ++row) {
    const std::size_t at = row * kRowPixels;
    bool dirty = all || std::memcmp(text.cells[row], cells_[row], sizeof cells_[row]) != 0 ||
                 std::memcmp(page.data() + at, page_.data() + at, kRowPixels) != 0;
    // A change of the blink shows or hides every blinking cell of the row.
    const bool blinks = blinkChanged && std::any_of(std::begin(text.cells[row]), std::end(text.cells[row]),
                                                    [](const TextCell& c) { return c.blinking(); });
    const bool whole = all || blinks;
    dirty = dirty || blinks;
    if (!dirty) continue;
    // Only the cells that changed are composed again (a clock's seconds, a marker's dots).
    const auto [first, last] = whole ? std::pair<int, int>{0, kTextColumns - 1}
                                     : changedCells(text.cells[row], cells_[row], page.data() + at, page_.data() + at);
    std::memcpy(cells_[row], text.cells[row], sizeof cells_[row]);
    std::memcpy(page_.data() + at, page.data() + at, kRowPixels);
    composeRow(text.cells[row], page, shown, blinkOn, row, rgb_.data(), first, last);
    rowChanged_[static_cast<std::size_t>(row)] = true;
    cellsChanged_[static_cast<std::size_t>(row)] = {first, last};
    changed = true;
  }
  return changed;
}

bool ScreenComposer::follow(const ScreenComposer& lead, const TextSurface& text, const GraphicsState& graphics,
                            bool blinkOn, Tint tint) {
  if (!valid_ || graphics.colourMode != colourMode_ || graphics.palette != palette_ || tint != tint_)
    return update(text, graphics, blinkOn, tint);
  const GfxPage& page = graphics.pages[graphics.displayPage & 1];
  blinkOn_ = blinkOn;
  const ShownColours shown = shownColours(graphics, tint);
  rowChanged_ = lead.rowChanged_;
  cellsChanged_ = lead.cellsChanged_;
  bool changed = false;
  for (int row = 0; row < kTextRows; ++row) {
    if (!rowChanged_[static_cast<std::size_t>(row)]) continue;
    const std::size_t at = row * kRowPixels;
    std::memcpy(cells_[row], text.cells[row], sizeof cells_[row]);
    std::memcpy(page_.data() + at, page.data() + at, kRowPixels);
    const auto [first, last] = cellsChanged_[static_cast<std::size_t>(row)];
    composeRow(text.cells[row], page, shown, blinkOn, row, rgb_.data(), first, last);
    changed = true;
  }
  return changed;
}

bool writeScreenPng(const Console& console, const std::string& path) {
  std::vector<std::uint8_t> rgb;
  composeScreen(console, true, rgb);
  return writePngFile(path, kScreenWidth, kScreenHeight, rgb);
}

}  // namespace kov
