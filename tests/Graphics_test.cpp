#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "machine/Console.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

// Every pixel of a colour on a page, as (x, y).
std::set<std::pair<int, int>> pixelsOf(const Console& console, int page, int colour) {
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < kGfxHeight; ++y)
    for (int x = 0; x < kGfxWidth; ++x)
      if (pixelAt(console, page, x, y) == colour) found.insert({x, y});
  return found;
}

void reticleView(Console& console) {
  console.gfxSetWindow(-80, -80, 479, 479);
  console.gfxSetViewport(0, 0, 399, 399);
}

// A single-point line marks the pixel a logical point lands on.
std::pair<int, int> landing(Console& console, float x, float y) {
  console.gfxLine(x, y, x, y, 9);
  auto found = pixelsOf(console, console.graphics().drawingPage, 9);
  console.gfxLine(x, y, x, y, 0);
  if (found.size() != 1) return {-1, -1};
  return *found.begin();
}

TEST(GraphicsMapping, ReticleWindowLandsOnTheLeftSquare) {
  struct Case {
    float x, y;
    int px, py;
  };
  // column (x + 80) * 399 / 559, row (479 - y) * 399 / 559, each to the nearest
  const Case cases[] = {
      {199, 199, 199, 200},      // reticle centre
      {-80, -80, 0, 399},        // bottom left corner of the window
      {479, 479, 399, 0},        // top right corner
      {199, 364, 199, 82},       // 279 * 0.7138 = 199.15; 115 * 0.7138 = 82.08
      {0.5f, 0.5f, 57, 342},     // 57.46; 341.54
      {215, 380, 211, 71},       // 210.56; 70.66
  };
  for (const Case& c : cases) {
    Console console;
    reticleView(console);
    const auto [px, py] = landing(console, c.x, c.y);
    EXPECT_EQ(px, c.px) << c.x << "," << c.y;
    EXPECT_EQ(py, c.py) << c.x << "," << c.y;
  }
}

TEST(GraphicsMapping, HalvesRoundToEvenFromTheViewportCorner) {
  Console console;
  console.gfxSetViewport(100, 50, 110, 60);  // 10 pixels across and down
  console.gfxSetWindow(0, 0, 4, 4);          // 2.5 pixels per unit
  EXPECT_EQ(landing(console, 1, 3), std::make_pair(102, 52));  // 2.5 -> 2 on both axes
  EXPECT_EQ(landing(console, 3, 1), std::make_pair(108, 58));  // 7.5 -> 8
  EXPECT_EQ(landing(console, 0, 0), std::make_pair(100, 60));  // y grows upward
  // A window given with its corners swapped maps the same.
  console.gfxSetWindow(4, 4, 0, 0);
  EXPECT_EQ(landing(console, 3, 1), std::make_pair(108, 58));
  // A window without width keeps the previous mapping.
  console.gfxSetWindow(1, 0, 1, 4);
  EXPECT_EQ(landing(console, 3, 1), std::make_pair(108, 58));
}

TEST(GraphicsLine, IncludesBothEndsAndContinuesFromTheCurrentPoint) {
  Console console;
  console.gfxLine(10, 20, 14, 22, 3);
  const auto line = pixelsOf(console, 0, 3);
  EXPECT_EQ(line.size(), 5u);  // one pixel per column of a shallow line
  EXPECT_TRUE(line.count({10, 20}));
  EXPECT_TRUE(line.count({14, 22}));
  for (int x = 10; x <= 14; ++x) {
    int inColumn = 0;
    for (const auto& p : line) inColumn += p.first == x;
    EXPECT_EQ(inColumn, 1) << x;
  }
  console.gfxLineTo(14, 30, 4);
  const auto tail = pixelsOf(console, 0, 4);
  EXPECT_EQ(tail.size(), 9u);
  EXPECT_TRUE(tail.count({14, 22}));
  EXPECT_TRUE(tail.count({14, 30}));
}

TEST(GraphicsLine, IsClippedToTheViewport) {
  Console console;
  console.gfxSetViewport(10, 10, 20, 20);
  console.gfxLine(-15, 5, 30, 5, 7);  // viewport-relative: row 15, columns -5 .. 40
  const auto line = pixelsOf(console, 0, 7);
  EXPECT_EQ(line.size(), 11u);
  EXPECT_TRUE(line.count({10, 15}));
  EXPECT_TRUE(line.count({20, 15}));
  EXPECT_EQ(pixelAt(console, 0, 9, 15), 0);
  EXPECT_EQ(pixelAt(console, 0, 21, 15), 0);
}

TEST(GraphicsLine, WildCoordinatesNeitherHangNorWriteOffThePage) {
  Console console;
  reticleView(console);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  console.gfxLine(-1e30f, 199, 1e30f, 199, 5);  // still the horizontal through the centre
  console.gfxLine(nan, 0, 0, 0, 6);
  console.gfxCircle(1e30f, 0, 5, 6);
  console.gfxCircle(0, 0, nan, 6);
  console.gfxPaint(nan, nan, 6, 5);
  const auto drawn = pixelsOf(console, 0, 5);
  EXPECT_EQ(drawn.size(), 400u);
  EXPECT_TRUE(drawn.count({0, 200}));
  EXPECT_TRUE(drawn.count({399, 200}));
  EXPECT_TRUE(pixelsOf(console, 0, 6).empty());
}

TEST(GraphicsCircle, HasTheSameRadiusAcrossAndDown) {
  Console console;
  console.gfxCircle(50, 60, 4, 2);
  const auto ring = pixelsOf(console, 0, 2);
  for (auto p : {std::pair{54, 60}, {46, 60}, {50, 64}, {50, 56}}) EXPECT_TRUE(ring.count(p)) << p.first << "," << p.second;
  EXPECT_FALSE(ring.count({50, 60}));
  EXPECT_FALSE(ring.count({55, 60}));
  for (const auto& [x, y] : ring) {
    EXPECT_TRUE(ring.count({50 + (y - 60), 60 + (x - 50)})) << "not symmetric at " << x << "," << y;
    const double d = std::hypot(x - 50, y - 60);
    EXPECT_NEAR(d, 4.0, 0.6);
  }
  EXPECT_EQ(console.graphics().currentX, 50);
  EXPECT_EQ(console.graphics().currentY, 60);
}

TEST(GraphicsCircle, RadiusZeroIsOnePixelAndLogicalRadiiScaleLikeLengths) {
  Console console;
  console.gfxCircle(7, 8, 0, 2);
  EXPECT_EQ(pixelsOf(console, 0, 2), (std::set<std::pair<int, int>>{{7, 8}}));
  reticleView(console);
  console.gfxCircle(199, 364, 6, 3);  // 6 * 399 / 559 = 4.28 -> 4 pixels around (199, 82)
  const auto ring = pixelsOf(console, 0, 3);
  EXPECT_TRUE(ring.count({203, 82}));
  EXPECT_TRUE(ring.count({195, 82}));
  EXPECT_TRUE(ring.count({199, 78}));
  EXPECT_TRUE(ring.count({199, 86}));
  for (const auto& [x, y] : ring) EXPECT_LE(std::abs(x - 199) + std::abs(y - 82), 6);
}

TEST(GraphicsPaint, FillsUpToTheBoundaryOverOtherColours) {
  Console console;
  console.gfxCircle(100, 100, 20, 5);
  console.gfxLine(95, 100, 105, 100, 7);  // another colour inside is painted over
  console.gfxPaint(100, 100, 3, 5);
  EXPECT_EQ(pixelAt(console, 0, 100, 100), 3);
  EXPECT_EQ(pixelAt(console, 0, 105, 100), 3);
  EXPECT_EQ(pixelAt(console, 0, 119, 100), 3);
  EXPECT_EQ(pixelAt(console, 0, 120, 100), 5);
  EXPECT_EQ(pixelAt(console, 0, 121, 100), 0);
  EXPECT_EQ(pixelAt(console, 0, 100, 81), 3);
  EXPECT_EQ(pixelAt(console, 0, 100, 79), 0);
  // Starting on the boundary colour fills nothing.
  console.gfxPaint(120, 100, 4, 5);
  EXPECT_TRUE(pixelsOf(console, 0, 4).empty());
}

TEST(GraphicsPaint, FillsAWholeViewportAndStopsAtItsEdge) {
  Console console;
  console.gfxPaint(3, 3, 6, 15);
  EXPECT_EQ(pixelsOf(console, 0, 6).size(), static_cast<std::size_t>(kGfxWidth) * kGfxHeight);
  console.gfxSetViewport(0, 0, 399, 399);
  console.gfxPaint(200, 200, 1, 15);
  EXPECT_EQ(pixelsOf(console, 0, 1).size(), 400u * 400u);
  EXPECT_EQ(pixelAt(console, 0, 400, 200), 6);
}

TEST(GraphicsImage, PutCoversExactlyTheRectangleThatGetCopied) {
  Console console;
  for (int y = 60; y < 100; ++y) console.gfxLine(150, y, 250, y + 9, y % 7 + 1);  // pixels: no window yet
  reticleView(console);
  const GfxPage before = console.graphics().pages[0];
  GfxImage image;
  // From the bottom-left corner (183, 348) to (215, 380): columns 188..211, rows 71..94.
  console.gfxGetImage(183, 348, 215, 380, image);
  EXPECT_EQ(image.width, 24);
  EXPECT_EQ(image.height, 24);
  console.gfxPaint(199, 364, 0, 15);  // wipe everything
  console.gfxPutImage(183, 348, image);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      const bool inside = x >= 188 && x <= 211 && y >= 71 && y <= 94;
      const int expected = inside ? before[static_cast<std::size_t>(y) * kGfxWidth + x] : 0;
      ASSERT_EQ(pixelAt(console, 0, x, y), expected) << x << "," << y;
    }
}

TEST(GraphicsImage, RectanglesReachingOffThePageAreClipped) {
  Console console;
  console.gfxPaint(0, 0, 5, 15);
  GfxImage image;
  console.gfxGetImage(-10, -10, 5, 5, image);  // pixels without a window
  EXPECT_EQ(image.width, 6);
  EXPECT_EQ(image.height, 6);
  console.gfxPaint(0, 0, 0, 15);
  console.gfxPutImage(-10, -10, image);
  EXPECT_EQ(pixelsOf(console, 0, 5).size(), 36u);
  EXPECT_EQ(pixelAt(console, 0, 5, 5), 5);
  EXPECT_EQ(pixelAt(console, 0, 6, 5), 0);
  console.gfxGetImage(1e9f, 1e9f, 2e9f, 2e9f, image);
  EXPECT_EQ(image.width * image.height, 0);
  console.gfxPutImage(0, 0, image);
}

TEST(GraphicsPages, DrawingGoesToTheDrawingPageAndPlaneBytesReadIt) {
  Console console;
  console.gfxSelectPages(1, 0);
  EXPECT_EQ(console.graphics().displayPage, 0);
  console.gfxLine(8, 3, 11, 3, 5);   // colour 5: planes 0 and 2
  console.gfxLine(15, 3, 15, 3, 2);  // colour 2: plane 1
  EXPECT_EQ(pixelAt(console, 0, 8, 3), 0);
  EXPECT_EQ(pixelAt(console, 1, 8, 3), 5);
  EXPECT_EQ(console.readPlaneByte(0, 3, 1), 0xF0);
  EXPECT_EQ(console.readPlaneByte(1, 3, 1), 0x01);
  EXPECT_EQ(console.readPlaneByte(2, 3, 1), 0xF0);
  EXPECT_EQ(console.readPlaneByte(3, 3, 1), 0x00);
  EXPECT_EQ(console.readPlaneByte(0, 400, 1), 0x00);
  console.gfxSelectPages(0, 1);
  EXPECT_EQ(console.readPlaneByte(0, 3, 1), 0x00);
}

}  // namespace
}  // namespace kov::test
