#include <cmath>

#include <gtest/gtest.h>

#include "astro/FinderDial.h"
#include "astro/Transit.h"

namespace kov {
namespace {

// The sky is mirrored in the dial's 0-6 line first, then turned clockwise.
struct DialCase {
  double finderHourAngle;
  bool southern;
  float rotation;
  bool mirror;
  double angle;        // degrees clockwise from the dial's 0
  int h, mm;
};
const DialCase kDialCases[] = {
    {12, false, 0, false, 180, 6, 0},    // upper transit: 6:00 in both hemispheres
    {12, true, 0, false, 180, 6, 0},
    {0, false, 0, false, 0, 0, 0},       // lower transit: 0:00
    {14, false, 0, false, 150, 5, 0},    // north runs counter-clockwise on the dial
    {14, true, 0, false, 210, 7, 0},     // south clockwise
    {14, false, 0, true, 210, 7, 0},     // mirrored: left and right swapped
    {14, false, 90, false, 240, 8, 0},   // turned a quarter clockwise
    {14, false, 90, true, 300, 10, 0},   // mirrored, then turned: not the same as turned, then mirrored (120)
    {14, false, -30, false, 120, 4, 0},
    {14, true, 90, true, 240, 8, 0},
    {14, true, 360, false, 210, 7, 0},
    {13.3146, false, 0, false, 160.281, 5, 21},
    {0.01, false, 0, false, 359.85, 0, 0},  // 11:59:42 rounds to 0:00, never 12:00
    {23.99, false, 0, false, 0.15, 0, 0},
};

TEST(FinderDial, ClockPositionsMirrorThenRotation) {
  for (const DialCase& c : kDialCases) {
    const ClockPosition p = clockPositionOf(c.finderHourAngle, c.southern, FinderCalibration{c.rotation, c.mirror});
    SCOPED_TRACE(testing::Message() << "f=" << c.finderHourAngle << " south=" << c.southern << " rot=" << c.rotation
                                    << " mirror=" << c.mirror);
    EXPECT_NEAR(p.angleDeg, c.angle, 1e-3);
    EXPECT_NEAR(p.hours, c.angle / 30.0, 1e-4);
    EXPECT_EQ(p.h, c.h);
    EXPECT_EQ(p.mm, c.mm);
  }
}

// A point of the sky picture moves on the dial exactly as its dial angle does.
TEST(FinderDial, PointsMoveWithTheirDialAngles) {
  const FinderCalibration calibrations[] = {{0, true}, {90, false}, {90, true}, {-47.5f, true}, {200, false}};
  for (const FinderCalibration& c : calibrations) {
    for (double a = 0; a < 360; a += 37.5) {
      const double r = a * 3.14159265358979323846 / 180.0;
      float x = static_cast<float>(100 * std::sin(r)), y = static_cast<float>(100 * std::cos(r));
      calibratePoint(x, y, c);
      double got = std::atan2(x, y) * 180.0 / 3.14159265358979323846;
      if (got < 0) got += 360;
      const double want = calibratedDialAngle(a, c);
      EXPECT_NEAR(std::remainder(got - want, 360.0), 0.0, 1e-3) << "a=" << a << " rot=" << c.rotationDeg;
      EXPECT_NEAR(std::hypot(x, y), 100.0, 1e-3);
    }
  }
}

TEST(Transit, TimeLeftToEachTransit) {
  const double rate = kPreciseHourAngleRate;
  struct Case {
    double hourAngle, upperDeg, lowerDeg;
  } cases[] = {
      {-15, 15, 195}, {170, 190, 10}, {180, 180, 360},  // a transit now is the next day's
      {0, 360, 180},  {359.5, 0.5, 180.5}, {-360.25, 0.25, 180.25},
  };
  for (const Case& c : cases) {
    const NextTransits t = nextTransits(c.hourAngle, rate);
    EXPECT_NEAR(t.minutesToUpper, c.upperDeg / rate, 1e-9) << c.hourAngle;
    EXPECT_NEAR(t.minutesToLower, c.lowerDeg / rate, 1e-9) << c.hourAngle;
  }
  // One sidereal day of each model, in minutes of time.
  EXPECT_NEAR(360.0 / kPreciseHourAngleRate, 1436.068, 1e-3);
  EXPECT_NEAR(360.0 / kModel1992HourAngleRate, 1436.068, 1e-2);
}

}  // namespace
}  // namespace kov
