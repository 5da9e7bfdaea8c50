#include <cmath>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "machine/Console.h"
#include "reticle/ReticleDrawing.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr ColourScheme kColour{3, 4, 0, 14, 13, 13, 6};
constexpr ColourScheme kMono{0, 7, 7, 3, 0, 5, 3};

struct Scene {
  Console console;
  ReticleGeometry geometry = buildReticleGeometry();
  ColourScheme scheme = kColour;
  ActiveSite site;
  Settings settings;
  FinderState finder;
  MarkerSlots slots;

  explicit Scene(bool southern, const ColourScheme& s = kColour, float starSize = 5) : scheme(s) {
    site.southern = southern;
    settings.starSize = starSize;
    drawReticle(console, southern, geometry, scheme);
  }
  // One graphic cycle step's drawing on a page.
  void pass(int page, float angle, float radius, float refraction = 0) {
    console.gfxSelectPages(page, 1 - page);
    setReticleView(console);
    finder.finderAngle = angle;
    finder.markerRadius = radius;
    finder.poleRefraction = refraction;
    drawStarMarker(console, slots, finder, site, geometry, settings, scheme);
  }
  const GfxPage& page(int p) const { return console.graphics().pages[static_cast<std::size_t>(p)]; }
};

// The pixels where two pages differ.
Pixels difference(const GfxPage& a, const GfxPage& b) {
  Pixels d;
  for (int y = 0; y < kGfxHeight; ++y)
    for (int x = 0; x < kGfxWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kGfxWidth + x;
      if (a[i] != b[i]) d.insert({x, y});
    }
  return d;
}

int at(const GfxPage& page, int x, int y) { return page[static_cast<std::size_t>(y) * kGfxWidth + x]; }

TEST(ReticleDrawing, BothPagesCarryTheSameReticleInsideTheViewport) {
  for (bool southern : {false, true}) {
    Scene s(southern);
    EXPECT_EQ(s.console.graphics().drawingPage, 1);
    EXPECT_EQ(s.console.graphics().displayPage, 0);
    EXPECT_TRUE(difference(s.page(0), s.page(1)).empty());
    for (int y = 0; y < kGfxHeight; ++y)
      for (int x = 400; x < kGfxWidth; ++x) ASSERT_EQ(at(s.page(0), x, y), 0) << x << "," << y;
    // Cross-hairs on pixel row 200 and column 199, to the viewport edges.
    for (auto [x, y] : {std::pair{0, 200}, {399, 200}, {199, 0}, {199, 399}, {120, 200}, {199, 250}})
      EXPECT_EQ(at(s.page(0), x, y), 14) << x << "," << y;
    EXPECT_EQ(at(s.page(0), 120, 199), 13);
    EXPECT_EQ(at(s.page(0), 120, 201), 13);
    // The disc fills all but the corners.
    EXPECT_EQ(at(s.page(0), 0, 0), 0);
    EXPECT_EQ(at(s.page(0), 399, 399), 0);
    EXPECT_EQ(at(s.page(0), 50, 50), 13);
    // The outer band circle at 180 units = 128 pixels, left of the centre; the southern ring at 155.
    EXPECT_EQ(at(s.page(0), 199 - 128, 200 - 1), 0);
    EXPECT_EQ(at(s.page(0), 199 - 155, 199), 14);
  }
}

TEST(ReticleDrawing, EachHemisphereGetsItsOwnArrowsAndOnlyTheSouthTheScale) {
  Scene north(0), south(1);
  const GfxPage& n = north.page(0);
  const GfxPage& s = south.page(0);
  // Northern leader (300, 210)-(250, 210) on pixel row 192.
  EXPECT_EQ(at(n, 250, 192), 0);
  EXPECT_EQ(at(s, 250, 192), 13);
  // Southern leader (2, 211)-(67, 211) on row 191; the outer one runs off the left edge.
  EXPECT_EQ(at(s, 80, 191), 0);
  EXPECT_EQ(at(n, 80, 191), 13);
  EXPECT_EQ(at(s, 0, 191), 0);
  // Southern scale mark 6 on the right axis: x 443.10 -> column 373, rows 196 .. 203.
  for (int y = 196; y <= 203; ++y) {
    if (y == 200) continue;  // the cross-hair
    EXPECT_EQ(at(s, 373, y), 14) << y;
    EXPECT_EQ(at(n, 373, y), 13) << y;
  }
  // Everything else is common: the differences lie on the two arrow areas and the scale.
  for (const auto& [x, y] : difference(n, s)) {
    const bool onAxisRow = y >= 185 && y <= 204;
    const bool onScaleColumn = x >= 190 && x <= 208;
    EXPECT_TRUE(onAxisRow || onScaleColumn) << x << "," << y;
  }
}

TEST(ReticleDrawing, MonochromeSchemeColours) {
  Scene s(0, kMono);
  EXPECT_EQ(at(s.page(1), 120, 200), 3);       // cross-hair
  EXPECT_EQ(at(s.page(1), 50, 50), 0);         // disc
  EXPECT_EQ(at(s.page(1), 199 - 128, 199), 7);  // band circle
  EXPECT_EQ(at(s.page(1), 250, 192), 7);       // northern arrow
  int edge = 0;
  for (int x = 0; x < 400; ++x) edge += at(s.page(1), x, 0) == 5;
  EXPECT_GT(edge, 0);  // the disc's edge crosses the top row near the corners
}

TEST(ReticleLabels, StandAtTheirCellsForEachHemisphereAndLeaveColourSeven) {
  struct Where {
    const char* text;
    int row, column;
  };
  const Where north[] = {{"0", 3, 26}, {"6", 13, 5}, {"12", 23, 24}, {"18", 13, 46}, {"1985", 12, 46}, {"2015", 12, 31}};
  const Where south[] = {{"0", 4, 26}, {"6", 13, 44}, {"12", 22, 24}, {"18", 14, 7}, {"1985", 12, 10}, {"2015", 12, 1}};
  for (bool southern : {false, true}) {
    Console console;
    console.setTextColour(2);
    drawReticleLabels(console, southern, kColour);
    EXPECT_EQ(console.text().colour, 7);
    for (const Where& w : southern ? south : north) {
      const int cells = static_cast<int>(std::string(w.text).size());
      EXPECT_EQ(textAt(console, w.row, w.column, cells), w.text) << southern;
      EXPECT_EQ(colourOfAttribute(console.readTextCell(w.row, w.column).attribute), 4) << w.text;
    }
    EXPECT_EQ(console.graphics().pages[0], GfxPage{});  // text only
  }
}

TEST(StarMarker, LandsWhereTheFinderAngleAndRadiusPutIt) {
  Scene s(0, kColour, 5);
  s.pass(0, 90, 165);
  const MarkerSlot& m = s.slots[0];
  EXPECT_NEAR(m.markX, 199, 1e-4);
  EXPECT_EQ(m.markY, 364);
  EXPECT_EQ(m.saveX, 199);
  EXPECT_EQ(m.saveY, 364);
  // Radius 1.2 x 5 = 6 units, drawn as 4 pixels around pixel (199, 82).
  for (auto [x, y] : {std::pair{203, 82}, {195, 82}, {199, 78}, {199, 86}}) EXPECT_EQ(at(s.page(0), x, y), 6) << x << "," << y;
  EXPECT_NE(at(s.page(0), 199, 82), 6);
  EXPECT_NE(at(s.page(0), 204, 82), 6);
  EXPECT_NE(at(s.page(0), 199, 87), 6);

  s.pass(1, 0, 180);
  EXPECT_EQ(s.slots[1].markX, 379);
  EXPECT_NEAR(s.slots[1].markY, 199, 1e-4);
  EXPECT_EQ(s.slots[1].saveX, 379);
  EXPECT_EQ(s.slots[1].saveY, 199);
}

TEST(StarMarker, RefractionLowersTheMarkerByTheUnitsOfTheHemisphere) {
  struct Case {
    bool southern;
    float angle, radius, shift;
  };
  const Case cases[] = {{0, 0, 180, 7.5f}, {1, 0, 230, 7.36f}, {1, 180, 245, 7.36f}};
  for (const Case& c : cases) {
    Scene s(c.southern);
    s.pass(0, c.angle, c.radius);
    const float plain = s.slots[0].markY;
    s.pass(0, c.angle, c.radius, 2);
    EXPECT_NEAR(plain - s.slots[0].markY, c.shift, 1e-4) << c.southern;
    EXPECT_EQ(s.slots[0].saveY, static_cast<std::int16_t>(std::nearbyint(s.slots[0].markY)));
  }
}

TEST(StarMarker, SavedCentresRoundHalvesToEven) {
  Scene s(0);
  s.pass(0, 0, 180.5f);  // 379.5 -> 380
  EXPECT_EQ(s.slots[0].saveX, 380);
  s.pass(0, 0, 181.5f);  // 380.5 -> 380
  EXPECT_EQ(s.slots[0].saveX, 380);
  s.pass(0, 0, 180, 0.4f);  // 199 - 1.5 = 197.5 -> 198
  EXPECT_EQ(s.slots[0].saveY, 198);
}

TEST(StarMarker, FirstPassOnAPagePutsNothingBackAndLaterPassesEraseTheOldMarker) {
  Scene s(0, kColour, 5);
  const GfxPage fresh = s.page(0);
  Scene reference(0, kColour, 5);

  s.pass(0, 40, 165);
  EXPECT_EQ(s.slots[0].drawn, 1);
  EXPECT_EQ(s.slots[1].drawn, 0);
  EXPECT_TRUE(difference(s.page(1), fresh).empty());
  // Only the ring of the marker differs from the fresh reticle.
  const Pixels firstMarker = difference(s.page(0), fresh);
  EXPECT_FALSE(firstMarker.empty());
  for (const auto& [x, y] : firstMarker) EXPECT_EQ(at(s.page(0), x, y), 6);

  s.pass(1, 41, 165);
  const GfxPage page1 = s.page(1);
  const std::int16_t savedX = s.slots[0].saveX, savedY = s.slots[0].saveY;
  const GfxImage saved = s.slots[0].saveImage;

  s.pass(0, 42, 165);  // puts back the square saved two passes earlier on page 0
  EXPECT_TRUE(difference(s.page(1), page1).empty());
  reference.pass(0, 42, 165);
  EXPECT_TRUE(difference(s.page(0), reference.page(0)).empty());
  // What was put back is that square, exactly where it was taken, and it held the marker.
  Console check;
  check.gfxSelectPages(0, 1);
  setReticleView(check);
  check.gfxPaint(199, 199, 15, 1);
  check.gfxPutImage(static_cast<float>(savedX) - 16, static_cast<float>(savedY) - 16, saved);
  const GfxPage& put = check.graphics().pages[0];
  std::size_t inSquare = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if (at(put, x, y) != 15) {
        ++inSquare;
        ASSERT_EQ(at(put, x, y), at(fresh, x, y)) << x << "," << y;
      }
  EXPECT_EQ(inSquare, static_cast<std::size_t>(saved.width * saved.height));
  for (const auto& [x, y] : firstMarker) EXPECT_NE(at(put, x, y), 15) << x << "," << y;
}

TEST(StarMarker, AnHourOfCyclingLeavesEachPageAFreshReticleAndOneMarker) {
  for (bool southern : {false, true}) {
    Scene s(southern, kColour, 5);
    const float radius = southern ? 236.0f : 165.0f;
    // Two passes a second for an hour, the star turning a hundred times faster than it
    // does, so that the marker crosses graduations, circles and an axis; the radius
    // wobbles by a few units as well.
    float angle = 100;
    float last[2][2] = {};
    for (int step = 0; step < 7200; ++step) {
      angle += 100 * 15.0f / 7200;
      const float r = radius + static_cast<float>(step % 7);
      s.pass(step % 2, angle, r);
      last[step % 2][0] = angle;
      last[step % 2][1] = r;
    }
    for (int p = 0; p < 2; ++p) {
      Scene reference(southern, kColour, 5);
      reference.pass(p, last[p][0], last[p][1]);
      EXPECT_TRUE(difference(s.page(p), reference.page(p)).empty()) << "page " << p << " southern " << southern;
    }
  }
}

TEST(StarMarker, SquaresStayInsideTheWindowAndStillHoldTheMarker) {
  struct Case {
    float angle, radius, refraction;
    int saveX, saveY;
  };
  const Case cases[] = {
      {180, 245, 0, -46, 199},   // southern marker at the end of the scale
      {180, 245, 2, -46, 192},   // ... lowered by refraction
      {270, 245, 6, 199, -64},   // below the window's lower part: 199 - 245 - 22.08 = -68.08
      {270, 245, 10, 199, -64},  // centre outside the window; its visible top stays in the square
      {250, 245, 10, 115, -64},
      {90, 290, 0, 199, 463},    // above: 489
      {0, 290, 0, 463, 199},     // right: 489
  };
  for (const Case& c : cases) {
    Scene s(1, kColour, 13);
    const GfxPage fresh = s.page(0);
    s.pass(0, c.angle, c.radius, c.refraction);
    const bool visible = !difference(s.page(0), fresh).empty();
    for (int y = 0; y < kGfxHeight; ++y)
      for (int x = 400; x < kGfxWidth; ++x) ASSERT_EQ(at(s.page(0), x, y), 0) << x << "," << y;
    EXPECT_EQ(s.slots[0].saveX, c.saveX) << c.angle << " " << c.refraction;
    EXPECT_EQ(s.slots[0].saveY, c.saveY) << c.angle << " " << c.refraction;
    // The square's pixels, by the window's mapping, lie inside the viewport.
    const auto column = [](int x) { return static_cast<int>(std::nearbyint((x + 80) * 399.0 / 559)); };
    const auto row = [](int y) { return static_cast<int>(std::nearbyint((479 - y) * 399.0 / 559)); };
    const int left = column(c.saveX - 16), right = column(c.saveX + 16);
    const int top = row(c.saveY + 16), bottom = row(c.saveY - 16);
    EXPECT_GE(left, 0);
    EXPECT_LE(right, 399);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, 399);
    const GfxImage& img = s.slots[0].saveImage;
    EXPECT_EQ(img.width, right - left + 1);
    EXPECT_EQ(img.height, bottom - top + 1);
    s.pass(0, 0, 165);  // far away: the old marker must be gone entirely
    Scene reference(1, kColour, 13);
    reference.pass(0, 0, 165);
    EXPECT_TRUE(difference(s.page(0), reference.page(0)).empty()) << c.angle << " " << c.refraction;
    EXPECT_TRUE(visible) << c.angle << " " << c.refraction;
  }
}

TEST(StarMarker, StarSizeZeroDrawsOneDot) {
  Scene s(0, kColour, 0);
  const GfxPage fresh = s.page(0);
  s.pass(0, 90, 165);
  EXPECT_EQ(difference(s.page(0), fresh), (Pixels{{199, 82}}));
}

}  // namespace
}  // namespace kov::test
