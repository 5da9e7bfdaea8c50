// The drawing operations of the graphics plane.
#include <algorithm>
#include <cmath>
#include <vector>

#include "machine/Console.h"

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
  // A window without width or height has no mapping; the previous one stays.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) || x1 == x2 || y1 == y2) return;
  gfx_.window = GfxWindow{true, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

namespace {

// Pixel places are kept within this distance of the page, so that a wild coordinate
// never overflows an integer; anything that far out is clipped anyway.
constexpr double kFar = 1 << 20;
// Lines whose ends both lie within this distance are drawn without clipping first.
constexpr double kNear = 4096;

// Logical x -> pixel column: (x - x1) * (viewport width - 1) / (x2 - x1) from the
// viewport's left, not yet rounded.
double mapX(const GraphicsState& g, float x) {
  const GfxViewport& v = g.viewport;
  if (!g.window.active) return v.x1 + static_cast<double>(x);
  const GfxWindow& w = g.window;
  return v.x1 + (static_cast<double>(x) - w.x1) * (v.x2 - v.x1) / (static_cast<double>(w.x2) - w.x1);
}

// Logical y (upward) -> pixel row (downward).
double mapY(const GraphicsState& g, float y) {
  const GfxViewport& v = g.viewport;
  if (!g.window.active) return v.y1 + static_cast<double>(y);
  const GfxWindow& w = g.window;
  return v.y1 + (static_cast<double>(w.y2) - y) * (v.y2 - v.y1) / (static_cast<double>(w.y2) - w.y1);
}

// Rounded to nearest, ties to even (the default rounding mode).
int toPixel(double p) {
  if (std::isnan(p)) return static_cast<int>(kFar);
  return static_cast<int>(std::nearbyint(std::clamp(p, -kFar, kFar)));
}

// Clips the segment (x0, y0)-(x1, y1) to the rectangle; false when nothing is left.
// Each end outside is moved onto the edge it crosses, that coordinate set exactly.
bool clipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom) {
  const auto code = [&](double x, double y) {
    return (x < left ? 1 : 0) | (x > right ? 2 : 0) | (y < top ? 4 : 0) | (y > bottom ? 8 : 0);
  };
  int c0 = code(x0, y0), c1 = code(x1, y1);
  for (int guard = 0; guard < 8; ++guard) {
    if ((c0 | c1) == 0) return true;
    if ((c0 & c1) != 0) return false;
    const int out = c0 != 0 ? c0 : c1;
    double x = 0, y = 0;
    if (out & 1) {
      x = left, y = y0 + (y1 - y0) * ((left - x0) / (x1 - x0));
    } else if (out & 2) {
      x = right, y = y0 + (y1 - y0) * ((right - x0) / (x1 - x0));
    } else if (out & 4) {
      y = top, x = x0 + (x1 - x0) * ((top - y0) / (y1 - y0));
    } else {
      y = bottom, x = x0 + (x1 - x0) * ((bottom - y0) / (y1 - y0));
    }
    if (out == c0) {
      x0 = x, y0 = y, c0 = code(x0, y0);
    } else {
      x1 = x, y1 = y, c1 = code(x1, y1);
    }
  }
  return (c0 | c1) == 0;
}

}  // namespace

int Console::pixelX(float x) const { return toPixel(mapX(gfx_, x)); }

int Console::pixelY(float y) const { return toPixel(mapY(gfx_, y)); }

// A length along x, as the radius of a circle: r * (viewport width - 1) / (x2 - x1).
int Console::pixelLength(float r) const {
  if (!gfx_.window.active) return toPixel(r);
  const GfxViewport& v = gfx_.viewport;
  const GfxWindow& w = gfx_.window;
  return toPixel(static_cast<double>(r) * (v.x2 - v.x1) / (static_cast<double>(w.x2) - w.x1));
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
  double ax = mapX(gfx_, x1), ay = mapY(gfx_, y1), bx = mapX(gfx_, x2), by = mapY(gfx_, y2);
  const auto near = [](double p) { return std::abs(p) <= kNear; };
  if (near(ax) && near(ay) && near(bx) && near(by)) {
    linePixels(toPixel(ax), toPixel(ay), toPixel(bx), toPixel(by), colour);
  } else if (!std::isnan(ax + ay + bx + by)) {
    const GfxViewport& v = gfx_.viewport;
    if (clipSegment(ax, ay, bx, by, v.x1 - 1.0, v.y1 - 1.0, v.x2 + 1.0, v.y2 + 1.0))
      linePixels(toPixel(ax), toPixel(ay), toPixel(bx), toPixel(by), colour);
  }
  gfx_.currentX = x2;
  gfx_.currentY = y2;
}

void Console::gfxLineTo(float x2, float y2, int colour) {
  gfxLine(gfx_.currentX, gfx_.currentY, x2, y2, colour);
}

void Console::gfxCircle(float cx, float cy, float r, int colour) {
  boundary();
  const double mx = mapX(gfx_, cx), my = mapY(gfx_, cy);
  const bool drawable = std::abs(mx) < kFar && std::abs(my) < kFar && !std::isnan(r);
  if (drawable) {
    // Midpoint circle: the same radius in pixels across and down; radius 0 is one pixel.
    const int x0 = toPixel(mx), y0 = toPixel(my), radius = std::abs(pixelLength(r));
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
  }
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
  std::vector<std::uint8_t> done(static_cast<std::size_t>(kGfxWidth) * kGfxHeight, 0);
  auto open = [&](int px, int py) {
    const std::size_t i = static_cast<std::size_t>(py) * kGfxWidth + px;
    return done[i] == 0 && page[i] != boundaryC;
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
      done[k] = 1;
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

// The rectangle between the two corners, both included; the part off the page is not
// kept. The offsets tie it to the pixel of the first corner, where gfxPutImage puts it.
void Console::gfxGetImage(float x1, float y1, float x2, float y2, GfxImage& image) {
  boundary();
  const int fx = pixelX(x1), fy = pixelY(y1), gx = pixelX(x2), gy = pixelY(y2);
  const int left = std::max(std::min(fx, gx), 0), right = std::min(std::max(fx, gx), kGfxWidth - 1);
  const int top = std::max(std::min(fy, gy), 0), bottom = std::min(std::max(fy, gy), kGfxHeight - 1);
  image.width = std::max(right - left + 1, 0);
  image.height = std::max(bottom - top + 1, 0);
  image.offsetX = left - fx;
  image.offsetY = top - fy;
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  const GfxPage& page = drawingPage();
  for (int r = 0; r < image.height; ++r) {
    const auto from = page.begin() + static_cast<std::ptrdiff_t>(top + r) * kGfxWidth + left;
    std::copy(from, from + image.width, image.pixels.begin() + static_cast<std::ptrdiff_t>(r) * image.width);
  }
}

void Console::gfxPutImage(float x, float y, const GfxImage& image) {
  boundary();
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return;
  const int left = pixelX(x) + image.offsetX, top = pixelY(y) + image.offsetY;
  const GfxViewport& v = gfx_.viewport;
  GfxPage& page = drawingPage();
  const int c0 = std::max(0, v.x1 - left), c1 = std::min(image.width, v.x2 - left + 1);
  if (c0 < c1) {
    for (int r = std::max(0, v.y1 - top); r < image.height && top + r <= v.y2; ++r) {
      const auto from = image.pixels.begin() + static_cast<std::ptrdiff_t>(r) * image.width;
      std::transform(from + c0, from + c1, page.begin() + static_cast<std::ptrdiff_t>(top + r) * kGfxWidth + left + c0,
                     [](std::uint8_t p) { return static_cast<std::uint8_t>(p & 15); });
    }
  }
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
