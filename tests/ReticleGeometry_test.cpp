/*
 * Checks the coordinate tables that buildReticleGeometry returns for the circles, their
 * graduations, the year marks and the southern scale. Coordinates are in drawing units around the
 * centre (199, 199), with y growing upwards. Values that pass through cos and sin are compared
 * with a small slack, most others exactly.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "reticle/ReticleGeometry.h"

namespace kov::test {
namespace {

constexpr float kTrigSlack = 1e-4f;  // cos and sin of whole multiples of 360 degrees in single precision

// The ends are compared in order, so a mark drawn from its far end back to the circle fails too.
void expectTick(const TickMark& t, float x1, float y1, float x2, float y2, const char* what) {
  EXPECT_NEAR(t.x1, x1, kTrigSlack) << what;
  EXPECT_NEAR(t.y1, y1, kTrigSlack) << what;
  EXPECT_NEAR(t.x2, x2, kTrigSlack) << what;
  EXPECT_NEAR(t.y2, y2, kTrigSlack) << what;
}

TEST(ReticleGeometry, ConstantsAndTheDegreeFactor) {
  const ReticleGeometry g = buildReticleGeometry();
  // Index 0 is the northern scale and index 1 the southern one.
  EXPECT_EQ(g.unitsPerArcmin[0], 3.75f);
  EXPECT_EQ(g.unitsPerArcmin[1], 3.68f);
  EXPECT_EQ(g.centreX, 199);
  EXPECT_EQ(g.centreY, 199);
  EXPECT_EQ(g.bandOuterRadius, 180);
  EXPECT_EQ(g.bandMiddleRadius, 165);
  EXPECT_EQ(g.bandInnerRadius, 150);
  EXPECT_EQ(g.southRingRadius, 217);
  EXPECT_EQ(g.hourTickCount, 24);
  EXPECT_EQ(g.fineTickCount, 72);
  // The division is done in double and rounded to single once.
  EXPECT_EQ(degToRad, static_cast<float>(3.14159265358979323846 / 180));
}

TEST(ReticleGeometry, RadialTablesRunClockwiseFromTheCircleOutOrIn) {
  const ReticleGeometry g = buildReticleGeometry();
  // The last entry lies on +x, a quarter turn lies straight below the centre on the screen.
  expectTick(g.bandOuterHourTicks[23], 379, 199, 389, 199, "outer hour 24");
  // Entry i stands at 15 x (i + 1) degrees clockwise, so entry 5 is at 90 degrees: y is 199 - 180
  // = 19, and the mark runs 10 units outwards to 9.
  expectTick(g.bandOuterHourTicks[5], 199, 19, 199, 9, "outer hour 6");
  expectTick(g.bandInnerHourTicks[23], 349, 199, 339, 199, "inner hour 24");
  expectTick(g.bandInnerHourTicks[11], 49, 199, 59, 199, "inner hour 12");
  expectTick(g.bandOuterFineTicks[71], 379, 199, 384, 199, "outer fine 72");
  expectTick(g.bandInnerFineTicks[53], 199, 349, 199, 344, "inner fine 54 (270 degrees, above)");
  expectTick(g.southRingHourTicks[17], 199, 416, 199, 406, "south hour 18");
  // 36 steps of 5 degrees make 180, so x is 199 - 217 = -18. Marks on this ring point inwards,
  // here to -13.
  expectTick(g.southRingFineTicks[35], -18, 199, -13, 199, "south fine 36");
  // Every third fine entry has the angle of an hour entry.
  for (int i = 0; i < 24; ++i) {
    // Fine entry 3i + 2 is at 5 x (3i + 3) = 15 x (i + 1) degrees. The comparison is exact, so
    // both tables must arrive at the same single-precision angle.
    EXPECT_EQ(g.bandOuterFineTicks[static_cast<std::size_t>(3 * i + 2)].x1, g.bandOuterHourTicks[static_cast<std::size_t>(i)].x1);
    EXPECT_EQ(g.southRingFineTicks[static_cast<std::size_t>(3 * i + 2)].y1, g.southRingHourTicks[static_cast<std::size_t>(i)].y1);
  }
  // Graduation lengths 10 and 5 units.
  for (const TickMark& m : g.southRingHourTicks) EXPECT_NEAR(std::hypot(m.x2 - m.x1, m.y2 - m.y1), 10, 1e-3);
  // The tolerance is wider than kTrigSlack because the rounding of both ends enters the length.
  for (const TickMark& m : g.bandInnerFineTicks) EXPECT_NEAR(std::hypot(m.x2 - m.x1, m.y2 - m.y1), 5, 1e-3);
}

TEST(ReticleGeometry, YearMarksLeaveTheMiddleCircleFree) {
  const ReticleGeometry g = buildReticleGeometry();
  std::set<float> distances;
  for (const TickMark& m : g.yearTicks[0]) {
    EXPECT_EQ(m.x1, 202);
    EXPECT_EQ(m.x2, 196);
    EXPECT_EQ(m.y1, m.y2);
    distances.insert(m.y1 - 199);
  }
  // 165, the radius of the middle circle, is the step left out.
  EXPECT_EQ(distances, (std::set<float>{155, 160, 170, 175}));
  // The first index goes up, right, down, left. The distances used here are 175, 155 and 170: 199
  // + 175 = 374, 199 - 155 = 44 and 199 - 170 = 29.
  const TickMark right = g.yearTicks[1][3], down = g.yearTicks[2][0], left = g.yearTicks[3][2];
  EXPECT_EQ((std::array{right.x1, right.y1, right.x2, right.y2}), (std::array{374.f, 202.f, 374.f, 196.f}));
  EXPECT_EQ((std::array{down.x1, down.y1, down.x2, down.y2}), (std::array{202.f, 44.f, 196.f, 44.f}));
  EXPECT_EQ((std::array{left.x1, left.y1, left.x2, left.y2}), (std::array{29.f, 202.f, 29.f, 196.f}));
}

TEST(ReticleGeometry, SouthernScaleMarks) {
  const ReticleGeometry g = buildReticleGeometry();
  // Single 73.51 times double 3.686559 over double 60, added to 416 and rounded to single.
  const float right[7] = {416.0f, 0x1.a48444p+8f, 0x1.a90886p+8f, 0x1.ad8ccap+8f, 0x1.b2110cp+8f, 0x1.b69550p+8f, 0x1.bb1992p+8f};
  // Mark 0 lies on the southern ring, at 199 + 217 = 416, and marks on the right axis are upright,
  // 5 units to either side of 199.
  for (std::size_t j = 0; j < 7; ++j) {
    const TickMark& m = g.southScaleTicks[1][j];
    EXPECT_EQ(m.x1, right[j]) << j;
    EXPECT_EQ(m.x2, right[j]) << j;
    EXPECT_EQ(m.y1, 194) << j;
    EXPECT_EQ(m.y2, 204) << j;
    EXPECT_EQ(g.southScaleTicks[0][j].y1, right[j]) << j;  // up: the same distance above
  }
  // Ties the hexadecimal constants to readable numbers: one step is 73.51 x 3.686559 / 60, about
  // 4.517, so mark 1 is at 420.52 and mark 6 at 443.10.
  EXPECT_NEAR(right[1], 420.52f, 0.005f);
  EXPECT_NEAR(right[6], 443.10f, 0.005f);
  // Down and left: subtracted from the centre minus 217.
  EXPECT_EQ(g.southScaleTicks[3][0].x1, -18);
  // Six steps are about 27.10, and -18 - 27.10 = -45.10.
  EXPECT_NEAR(g.southScaleTicks[3][6].x1, -45.10f, 0.005f);
  EXPECT_NEAR(g.southScaleTicks[2][6].y1, -45.10f, 0.005f);
  // On the vertical axis the marks lie flat, so x spans 194 to 204 instead of y.
  EXPECT_EQ(g.southScaleTicks[2][3].x1, 194);
  EXPECT_EQ(g.southScaleTicks[2][3].x2, 204);
}

}  // namespace
}  // namespace kov::test
