#pragma once
// The picture of the console as the screen shows it: the display page through the
// palette, with the text plane over it.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/Console.h"
#include "machine/Tint.h"

namespace kov {

constexpr int kScreenWidth = kGfxWidth;    // 80 cells of 8 dots
constexpr int kScreenHeight = kGfxHeight;  // 25 rows of 16 dots

// Fills rgb with kScreenWidth * kScreenHeight 8-bit red, green, blue triples, row by row.
// A cell's glyph dots show in its text colour and its blank dots show the graphics; a
// reversed cell is the other way round. Blinking cells show no dots while blinkOn is false.
// Every colour is shown under the tint.
void composeScreen(const TextSurface& text, const GraphicsState& graphics, bool blinkOn, std::vector<std::uint8_t>& rgb,
                   Tint tint = Tint::day);
void composeScreen(const Console& console, bool blinkOn, std::vector<std::uint8_t>& rgb, Tint tint = Tint::day);

// Keeps the composed picture of one console up to date, composing again only the text
// rows whose cells or graphics changed since the last time.
class ScreenComposer {
 public:
  // Brings the picture up to date; true when any part of it was composed again.
  bool update(const TextSurface& text, const GraphicsState& graphics, bool blinkOn, Tint tint = Tint::day);
  const std::vector<std::uint8_t>& picture() const { return rgb_; }
  // The same as `lead` did in its last update, from the same screen, in another tint: the
  // cells it found changed are composed again without comparing them again. Both must
  // have been brought up to date together every time.
  bool follow(const ScreenComposer& lead, const TextSurface& text, const GraphicsState& graphics, bool blinkOn, Tint tint);
  // Whether the last update composed this text row (dot rows 16 * row .. 16 * row + 15).
  bool rowChanged(int row) const { return row >= 0 && row < kTextRows && rowChanged_[static_cast<std::size_t>(row)]; }
  // The cells of that row that it composed again, first and last (only they can differ
  // from the picture before); {0, -1} for a row it did not compose.
  std::pair<int, int> cellsChanged(int row) const { return cellsChanged_[static_cast<std::size_t>(row)]; }
  // The next update composes the whole picture.
  void invalidate() { valid_ = false; }

 private:
  bool valid_ = false;
  bool blinkOn_ = true;
  int colourMode_ = -1;
  Tint tint_ = Tint::day;
  std::array<bool, kTextRows> rowChanged_{};
  std::array<std::pair<int, int>, kTextRows> cellsChanged_{};
  std::array<std::uint16_t, 16> palette_{};
  TextCell cells_[kTextRows][kTextColumns];
  GfxPage page_{};  // the display page as last composed
  std::vector<std::uint8_t> rgb_;
};

// The composed screen (blinking cells shown) as a PNG file; false when it cannot be written.
bool writeScreenPng(const Console& console, const std::string& path);

}  // namespace kov
