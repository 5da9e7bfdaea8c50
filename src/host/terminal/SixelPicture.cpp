// The sixel picture shows the composed screen (graphics and text, as the window shows it)
// over the left columns: the rings stay round at one scale for both directions, fitted
// into the cells it covers and centred there; what the picture leaves free of those
// cells is painted black, so no cell shows the terminal's own background. Only the part
// that changed since the last frame is sent, as a patch of whole cells.
#include "host/terminal/SixelPicture.h"

#include <algorithm>
#include <cstring>

#include "host/terminal/Sixel.h"
#include "machine/Tint.h"

namespace kov {

namespace {

constexpr int kCellWidth = kGfxWidth / kTextColumns;  // 8 pixels
constexpr int kCellHeight = kGfxHeight / kTextRows;   // 16 pixels

int distance(Rgb a, int r, int g, int b) { return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b); }

}  // namespace

std::optional<SixelCells> SixelPicture::update(const TextSurface& text, const GraphicsState& g, SixelLook look,
                                               int rows, bool unknown) {
  look_ = look;
  rows_ = rows;
  const bool leftCells = takeTextOutOfPicture(text);
  composer_.update(pictureText_, g, true, look_.night ? Tint::night : Tint::day);
  const bool whole = unknown || leftCells || pixels_.size() != static_cast<std::size_t>(pictureWidth() * pictureHeight());
  PixelArea changed;
  if (!indexChangedPixels(composer_.picture(), whole, changed)) return std::nullopt;
  const Placement place = placeSixel();
  const SixelCells cells = whole ? SixelCells{0, rows_ - 1, 0, kSixelColumns - 1} : cellsCovering(changed, place);
  scaleSixelPatch(cells, place);
  return cells;
}

void SixelPicture::appendPatch(std::string& out) const { appendSixel(out, scaled_.data(), width_, height_, colours_); }

// Text over the picture's rows that runs on past its columns (a long site name) stays out
// of the picture and is shown as cells, in line with the rest of it; so is the text of the
// rows below the picture. True when a cell that showed such text is picture again.
bool SixelPicture::takeTextOutOfPicture(const TextSurface& text) {
  CellFlags asCells{};
  bool leftCells = false;
  for (int r = 0; r < kTextRows; ++r) {
    if (r >= rows_) {
      std::fill(std::begin(pictureText_.cells[r]), std::end(pictureText_.cells[r]), TextCell{});
      continue;
    }
    std::memcpy(pictureText_.cells[r], text.cells[r], sizeof text.cells[r]);
    for (int c = kSixelColumns; c > 0 && !text.cells[r][c].transparent() && !text.cells[r][c - 1].transparent(); --c) {
      asCells[r][c - 1] = true;
      pictureText_.cells[r][c - 1] = TextCell{};
    }
    for (int c = 0; c < kSixelColumns; ++c) leftCells = leftCells || (textAsCells_[r][c] && !asCells[r][c]);
  }
  textAsCells_ = asCells;
  return leftCells;
}

// The picture's colours as at most 16 registers, kept from frame to frame: a colour found
// first takes a free register, any further one the nearest of those in use (register 0 is
// black, the margin's colour). Every pixel that changed gets its register; `changed` is
// where they are. False when nothing changed.
bool SixelPicture::indexChangedPixels(const std::vector<std::uint8_t>& rgb, bool whole, PixelArea& changed) {
  const int sourceWidth = pictureWidth(), sourceHeight = pictureHeight();
  if (whole) {
    colours_ = {};
    used_ = 1;
    pixels_.assign(static_cast<std::size_t>(sourceWidth * sourceHeight), 0);
    rgb_.assign(rgb.size(), 0);
  }
  auto registerOf = [&](Rgb c) {
    for (int i = 0; i < used_; ++i)
      if (colours_[i].r == c.r && colours_[i].g == c.g && colours_[i].b == c.b) return i;
    if (used_ < 16) {
      colours_[used_] = c;
      return used_++;
    }
    int best = 0;
    for (int i = 1; i < 16; ++i)
      if (distance(c, colours_[i].r, colours_[i].g, colours_[i].b) <
          distance(c, colours_[best].r, colours_[best].g, colours_[best].b))
        best = i;
    return best;
  };
  changed = PixelArea{sourceHeight, -1, sourceWidth, -1};
  const std::size_t rowBytes = static_cast<std::size_t>(kScreenWidth) * 3;
  const std::size_t span = static_cast<std::size_t>(sourceWidth) * 3;
  for (int y = 0; y < sourceHeight; ++y) {
    const std::uint8_t* now = &rgb[static_cast<std::size_t>(y) * rowBytes];
    std::uint8_t* was = &rgb_[static_cast<std::size_t>(y) * rowBytes];
    if (!whole && std::memcmp(now, was, span) == 0) continue;
    int x0 = 0, x1 = sourceWidth - 1;
    if (!whole) {
      while (std::memcmp(now + x0 * 3, was + x0 * 3, 3) == 0) ++x0;
      while (std::memcmp(now + x1 * 3, was + x1 * 3, 3) == 0) --x1;
    }
    std::uint8_t* indices = &pixels_[static_cast<std::size_t>(y * sourceWidth)];
    Rgb last{0, 0, 0};
    int lastRegister = -1;
    for (int x = x0; x <= x1; ++x) {
      const Rgb c{now[x * 3], now[x * 3 + 1], now[x * 3 + 2]};
      if (lastRegister < 0 || c.r != last.r || c.g != last.g || c.b != last.b) {
        last = c;
        lastRegister = registerOf(c);
      }
      indices[x] = static_cast<std::uint8_t>(lastRegister);
    }
    std::memcpy(was, now, span);
    changed.top = std::min(changed.top, y);
    changed.bottom = y;
    changed.left = std::min(changed.left, x0);
    changed.right = std::max(changed.right, x1);
  }
  return changed.bottom >= 0;
}

// Where the picture stands in its cells, in the terminal's pixels: one scale for both
// directions, the smaller of the two that fit, centred.
SixelPicture::Placement SixelPicture::placeSixel() const {
  const int cw = look_.cellWidth, ch = look_.cellHeight;
  const int sourceWidth = pictureWidth(), sourceHeight = pictureHeight();
  const int areaWidth = kSixelColumns * cw, areaHeight = rows_ * ch;
  const bool byWidth = static_cast<long>(cw) * kCellHeight <= static_cast<long>(ch) * kCellWidth;
  Placement p;
  p.width = byWidth ? areaWidth : sourceWidth * ch / kCellHeight;
  p.height = byWidth ? sourceHeight * cw / kCellWidth : areaHeight;
  p.offsetX = (areaWidth - p.width) / 2;
  p.offsetY = (areaHeight - p.height) / 2;
  return p;
}

// The cells that changed source pixels fall in (one terminal pixel more each side).
SixelCells SixelPicture::cellsCovering(const PixelArea& changed, const Placement& p) const {
  const int cw = look_.cellWidth, ch = look_.cellHeight;
  const int sourceWidth = pictureWidth(), sourceHeight = pictureHeight();
  const int tx0 = p.offsetX + changed.left * p.width / sourceWidth - 1;
  const int tx1 = p.offsetX + (changed.right + 1) * p.width / sourceWidth;
  const int ty0 = p.offsetY + changed.top * p.height / sourceHeight - 1;
  const int ty1 = p.offsetY + (changed.bottom + 1) * p.height / sourceHeight;
  return SixelCells{std::clamp(ty0 / ch, 0, rows_ - 1), std::clamp(ty1 / ch, 0, rows_ - 1),
                  std::clamp(tx0 / cw, 0, kSixelColumns - 1), std::clamp(tx1 / cw, 0, kSixelColumns - 1)};
}

// The registers of the terminal's pixels of those cells, nearest source pixel first;
// black outside the picture.
void SixelPicture::scaleSixelPatch(const SixelCells& cells, const Placement& p) {
  const int cw = look_.cellWidth, ch = look_.cellHeight;
  const int sourceWidth = pictureWidth(), sourceHeight = pictureHeight();
  const int width = (cells.right - cells.left + 1) * cw, height = (cells.bottom - cells.top + 1) * ch;
  scaled_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<int> sourceX(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    const int px = cells.left * cw + x - p.offsetX;
    sourceX[static_cast<std::size_t>(x)] = px < 0 || px >= p.width ? -1 : px * sourceWidth / p.width;
  }
  for (int y = 0; y < height; ++y) {
    const int py = cells.top * ch + y - p.offsetY;
    std::uint8_t* to = &scaled_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    if (py < 0 || py >= p.height) {
      std::fill(to, to + width, std::uint8_t{0});
      continue;
    }
    const std::uint8_t* from = &pixels_[static_cast<std::size_t>(py * sourceHeight / p.height * sourceWidth)];
    for (int x = 0; x < width; ++x) {
      const int sx = sourceX[static_cast<std::size_t>(x)];
      to[x] = sx < 0 ? 0 : from[sx];
    }
  }
  width_ = width;
  height_ = height;
}

}  // namespace kov
