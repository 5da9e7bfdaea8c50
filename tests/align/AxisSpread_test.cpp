// The axis's spread over quiet frames: the rms about the mean, started again when a knob
// is turned, and the warning when it is more than the error chased.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "align/AxisSpread.h"
#include "align/Horizon.h"

namespace kov {
namespace {

// Axes a few arcseconds about (az 0, alt 38): east and up by the given arcseconds.
align::Vector3 axisAt(double eastArcsec, double upArcsec) {
  return align::fromAzAlt(eastArcsec / 3600.0 / std::cos(38 * M_PI / 180), 38 + upArcsec / 3600.0);
}

TEST(AxisSpread, RmsAboutTheMeanOverTheQuietFramesSinceTheLastTurn) {
  // Four axes 3" from their mean: a spread of 3".
  const std::vector<align::Vector3> square = {axisAt(3, 0), axisAt(-3, 0), axisAt(0, 3), axisAt(0, -3)};
  ASSERT_TRUE(align::spreadArcsec(square));
  EXPECT_NEAR(*align::spreadArcsec(square), 3.0, 0.01);
  EXPECT_FALSE(align::spreadArcsec({axisAt(0, 0)}));

  align::QuietFrames quiet;
  quiet.add(axisAt(0, 0), 10);
  quiet.add(axisAt(4, 0), 10);
  EXPECT_FALSE(quiet.spreadArcsec());  // too few yet
  quiet.add(axisAt(-4, 0), 10);
  ASSERT_TRUE(quiet.spreadArcsec());
  EXPECT_NEAR(*quiet.spreadArcsec(), std::sqrt(32.0 / 3), 0.01);
  // A knob turned: the axis jumps by 6' (more than 1' and half the error); the frames start again.
  quiet.add(axisAt(0, 360), 10);
  EXPECT_FALSE(quiet.spreadArcsec());
  // A camera slipping 20" a frame while 0.5' is chased: each step is under the jump, the
  // spread grows past the error.
  align::QuietFrames slipping;
  for (int k = 0; k < 8; ++k) slipping.add(axisAt(20.0 * k, 0), 0.5);
  ASSERT_TRUE(slipping.spreadArcsec());
  EXPECT_GT(*slipping.spreadArcsec(), 30);
  EXPECT_TRUE(align::spreadTooLarge(*slipping.spreadArcsec(), 0.5, std::nullopt));
  EXPECT_FALSE(align::spreadTooLarge(*slipping.spreadArcsec(), 0.5, 2.0));  // a target of 2' bears it
  EXPECT_TRUE(align::spreadTooLarge(40, 5.0, 0.5));
}

}  // namespace
}  // namespace kov
