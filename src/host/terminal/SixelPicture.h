#pragma once
// The sixel picture of the terminal front end: the composed screen over the reticle's
// columns, kept from frame to frame so that only what changed is sent.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/Composition.h"
#include "machine/Console.h"

namespace kov {

// The sixel picture covers the reticle: the left columns of every row (but the last, when
// the screen stands on the terminal's last row).
constexpr int kSixelColumns = 50;
constexpr int kSixelRows = kTextRows;

// The terminal's cell in pixels, and whether every colour is shown as a dim red.
struct SixelLook {
  int cellWidth = 8, cellHeight = 16;
  bool night = false;
};

// A patch of the picture: 0-based cells of the screen, inclusive.
struct SixelCells {
  int top = 0, bottom = 0, left = 0, right = 0;
};

class SixelPicture {
 public:
  using CellFlags = std::array<std::array<bool, kTextColumns>, kTextRows>;

  // The screen's picture over its first `rows` rows: the cells that changed since the last
  // update, whose patch appendPatch then writes; nothing when no pixel changed. `unknown`:
  // the terminal's picture is not known, the whole picture is sent.
  std::optional<SixelCells> update(const TextSurface& text, const GraphicsState& g, SixelLook look, int rows,
                                   bool unknown);
  void appendPatch(std::string& out) const;
  // Text over the picture's columns that runs on past them (a long site name): shown as
  // cells, in line with the rest of it, and left out of the picture.
  const CellFlags& textAsCells() const { return textAsCells_; }
  // The last patch: its colour registers by pixel, row by row.
  const std::vector<std::uint8_t>& lastPatch(int& width, int& height) const {
    width = width_;
    height = height_;
    return scaled_;
  }

 private:
  struct PixelArea {
    int top = 0, bottom = -1, left = 0, right = -1;  // source pixels, inclusive
  };
  struct Placement {
    int width = 0, height = 0, offsetX = 0, offsetY = 0;  // terminal pixels
  };
  bool takeTextOutOfPicture(const TextSurface& text);
  bool indexChangedPixels(const std::vector<std::uint8_t>& rgb, bool whole, PixelArea& changed);
  Placement placeSixel() const;
  SixelCells cellsCovering(const PixelArea& changed, const Placement& p) const;
  void scaleSixelPatch(const SixelCells& cells, const Placement& p);
  int pictureWidth() const { return kSixelColumns * kGfxWidth / kTextColumns; }
  int pictureHeight() const { return rows_ * kGfxHeight / kTextRows; }

  SixelLook look_;
  int rows_ = kSixelRows;
  // The composed screen, its colour registers by pixel and the colours it was last sent with.
  ScreenComposer composer_;
  CellFlags textAsCells_{};
  TextSurface pictureText_;
  std::vector<std::uint8_t> pixels_;
  std::array<Rgb, 16> colours_{};
  int used_ = 1;
  std::vector<std::uint8_t> rgb_;  // the composed screen as last sent
  std::vector<std::uint8_t> scaled_;
  int width_ = 0, height_ = 0;
};

}  // namespace kov
