// The drawing operations of the graphics plane.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Console.h"

namespace kov {

void Console::gfxSelectPages(int drawingPage, int displayPage) {
  boundary();
  gfx_.drawingPage = drawingPage & 1;
  if (gfx_.displayPage != (displayPage & 1)) {
    gfx_.displayPage = displayPage & 1;
    ++gfx_.generation;
  }
}

void Console::gfxSetViewport(int x1, int y1, int x2, int y2) {
  boundary();
  gfx_.viewport = GfxViewport{std::clamp(std::min(x1, x2), 0, kGfxWidth - 1), std::clamp(std::min(y1, y2), 0, kGfxHeight - 1),
                              std::clamp(std::max(x1, x2), 0, kGfxWidth - 1), std::clamp(std::max(y1, y2), 0, kGfxHeight - 1)};
}

void Console::gfxSetWindow(float x1, float y1, float x2, float y2) {
  boundary();
  gfx_.window = GfxWindow{true, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Logical x -> pixel column: (x - x1) * (viewport width - 1) / (x2 - x1), rounded to
// nearest with ties to even (the default rounding mode).
int Console::pixelX(float x) const {
  const GfxViewport& v = gfx_.viewport;
  if (!gfx_.window.active) return v.x1 + static_cast<int>(std::nearbyint(x));
  const GfxWindow& w = gfx_.window;
  const double p = (static_cast<double>(x) - w.x1) * (v.x2 - v.x1) / (static_cast<double>(w.x2) - w.x1);
  return v.x1 + static_cast<int>(std::nearbyint(p));
}

// Logical y (upward) -> pixel row (downward).
int Console::pixelY(float y) const {
  const GfxViewport& v = gfx_.viewport;
  if (!gfx_.window.active) return v.y1 + static_cast<int>(std::nearbyint(y));
  const GfxWindow& w = gfx_.window;
  const double p = (static_cast<double>(w.y2) - y) * (v.y2 - v.y1) / (static_cast<double>(w.y2) - w.y1);
  return v.y1 + static_cast<int>(std::nearbyint(p));
}

int Console::pixelLength(float r) const {
  if (!gfx_.window.active) return static_cast<int>(std::nearbyint(r));
  const GfxViewport& v = gfx_.viewport;
  const GfxWindow& w = gfx_.window;
  return static_cast<int>(std::nearbyint(static_cast<double>(r) * (v.x2 - v.x1) / (static_cast<double>(w.x2) - w.x1)));
}

void Console::plot(int x, int y, int colour) {
  const GfxViewport& v = gfx_.viewport;
  if (x < v.x1 || x > v.x2 || y < v.y1 || y > v.y2) return;
  drawingPage()[static_cast<std::size_t>(y) * kGfxWidth + x] = static_cast<std::uint8_t>(colour & 15);
}

void Console::linePixels(int x0, int y0, int x1, int y1, int colour) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  ++gfx_.generation;
}

void Console::gfxLine(float x1, float y1, float x2, float y2, int colour) {
  boundary();
  linePixels(pixelX(x1), pixelY(y1), pixelX(x2), pixelY(y2), colour);
  gfx_.currentX = x2;
  gfx_.currentY = y2;
}

void Console::gfxLineTo(float x2, float y2, int colour) {
  gfxLine(gfx_.currentX, gfx_.currentY, x2, y2, colour);
}

void Console::gfxCircle(float cx, float cy, float r, int colour) {
  boundary();
  const int x0 = pixelX(cx), y0 = pixelY(cy), radius = std::abs(pixelLength(r));
  int x = radius, y = 0, err = 1 - radius;
  while (x >= y) {
    plot(x0 + x, y0 + y, colour), plot(x0 + y, y0 + x, colour);
    plot(x0 - y, y0 + x, colour), plot(x0 - x, y0 + y, colour);
    plot(x0 - x, y0 - y, colour), plot(x0 - y, y0 - x, colour);
    plot(x0 + y, y0 - x, colour), plot(x0 + x, y0 - y, colour);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
  ++gfx_.generation;
  gfx_.currentX = cx;
  gfx_.currentY = cy;
}

void Console::gfxPaint(float x, float y, int fillColour, int boundaryColour) {
  boundary();
  const GfxViewport& v = gfx_.viewport;
  GfxPage& page = drawingPage();
  const auto boundaryC = static_cast<std::uint8_t>(boundaryColour & 15);
  const auto fill = static_cast<std::uint8_t>(fillColour & 15);
  const int sx = pixelX(x), sy = pixelY(y);
  if (sx < v.x1 || sx > v.x2 || sy < v.y1 || sy > v.y2) return;
  std::vector<bool> done(static_cast<std::size_t>(kGfxWidth) * kGfxHeight, false);
  auto open = [&](int px, int py) {
    const std::size_t i = static_cast<std::size_t>(py) * kGfxWidth + px;
    return !done[i] && page[i] != boundaryC;
  };
  // Scan-line fill with an explicit stack, so that no region is too large.
  std::vector<std::pair<int, int>> stack{{sx, sy}};
  while (!stack.empty()) {
    auto [px, py] = stack.back();
    stack.pop_back();
    if (!open(px, py)) continue;
    int left = px, right = px;
    while (left > v.x1 && open(left - 1, py)) --left;
    while (right < v.x2 && open(right + 1, py)) ++right;
    for (int i = left; i <= right; ++i) {
      const std::size_t k = static_cast<std::size_t>(py) * kGfxWidth + i;
      done[k] = true;
      page[k] = fill;
    }
    for (int ny : {py - 1, py + 1}) {
      if (ny < v.y1 || ny > v.y2) continue;
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        if (open(i, ny)) {
          if (!inRun) stack.emplace_back(i, ny);
          inRun = true;
        } else {
          inRun = false;
        }
      }
    }
  }
  ++gfx_.generation;
}

void Console::gfxGetImage(float x1, float y1, float x2, float y2, GfxImage& image) {
  boundary();
  const int fx = pixelX(x1), fy = pixelY(y1), gx = pixelX(x2), gy = pixelY(y2);
  const int left = std::min(fx, gx), top = std::min(fy, gy);
  image.width = std::abs(gx - fx) + 1;
  image.height = std::abs(gy - fy) + 1;
  image.offsetX = left - fx;
  image.offsetY = top - fy;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  const GfxPage& page = drawingPage();
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c) {
      const int px = left + c, py = top + r;
      if (px >= 0 && px < kGfxWidth && py >= 0 && py < kGfxHeight)
        image.pixels[static_cast<std::size_t>(r) * image.width + c] = page[static_cast<std::size_t>(py) * kGfxWidth + px];
    }
}

void Console::gfxPutImage(float x, float y, const GfxImage& image) {
  boundary();
  const int left = pixelX(x) + image.offsetX, top = pixelY(y) + image.offsetY;
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c) plot(left + c, top + r, image.pixels[static_cast<std::size_t>(r) * image.width + c]);
  ++gfx_.generation;
}

std::uint8_t Console::readPlaneByte(int plane, int y, int c) {
  boundary();
  if (plane < 0 || plane > 3 || y < 0 || y >= kGfxHeight || c < 0 || c >= kGfxWidth / 8) return 0;
  const GfxPage& page = gfx_.pages[gfx_.drawingPage];
  std::uint8_t byte = 0;
  for (int i = 0; i < 8; ++i)
    if (page[static_cast<std::size_t>(y) * kGfxWidth + c * 8 + i] & (1 << plane)) byte |= static_cast<std::uint8_t>(0x80 >> i);
  return byte;
}

}  // namespace kov
