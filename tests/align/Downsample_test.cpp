// Frames binned for the solver: the factor, the averaging, and the binned frame's solution
// taken back to the frame's own pixels, distortion included.
#include <cmath>

#include <gtest/gtest.h>

#include "align/Downsample.h"
#include "align/Wcs.h"

namespace kov::align {
namespace {

TEST(Downsample, BinsFramesOverTwoMegapixelsByTheSmallestFactor) {
  struct Case {
    int w, h, k;
  } cases[] = {{1280, 960, 1}, {1920, 1080, 1}, {2000, 1000, 1}, {2048, 1536, 2}, {4000, 3000, 3}, {6000, 4000, 4}};
  for (const Case& c : cases) EXPECT_EQ(binningFor(c.w, c.h), c.k) << c.w << "x" << c.h;
}

TEST(Downsample, AveragesEachBlockAndLeavesOutTheRest) {
  FrameImage f;
  f.width = 5, f.height = 3;
  for (int k = 0; k < 15; ++k) f.pixels.push_back(static_cast<float>(k));
  const FrameImage b = binned(f, 2);
  ASSERT_EQ(b.width, 2);
  ASSERT_EQ(b.height, 1);
  EXPECT_FLOAT_EQ(b.pixels[0], (0 + 1 + 5 + 6) / 4.0f);
  EXPECT_FLOAT_EQ(b.pixels[1], (2 + 3 + 7 + 8) / 4.0f);
}

TEST(Downsample, TheBinnedSolutionPointsTheFramesPixelsWhereTheBinnedOnesAre) {
  Wcs w;
  w.crpix[0] = 700.3, w.crpix[1] = 480.9;
  w.crval[0] = 123.4, w.crval[1] = 86.2;
  w.cd[0][0] = -0.005, w.cd[0][1] = 0.0012, w.cd[1][0] = 0.0011, w.cd[1][1] = 0.0049;
  w.sipOrderA = w.sipOrderB = 3;
  w.sipA[2][0] = 2e-6, w.sipA[1][1] = -1e-6, w.sipA[0][3] = 3e-9;
  w.sipB[0][2] = 1.5e-6, w.sipB[2][1] = -2e-9;
  w.width = 1500, w.height = 1000;
  const Wcs full = unbinned(w, 4, 6000, 4000);
  EXPECT_EQ(full.width, 6000);
  for (const auto& [x, y] : {std::pair{1.0, 1.0}, {6000.0, 4000.0}, {2500.5, 1700.25}, {10.0, 3999.0}}) {
    // Pixel x of the frame lies at (x + 1.5) / 4 of the binned one.
    const Vector3 a = pixelToSky(full, x, y), b = pixelToSky(w, (x + 1.5) / 4, (y + 1.5) / 4);
    const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2], cz = a[0] * b[1] - a[1] * b[0];
    EXPECT_LT(std::asin(std::sqrt(cx * cx + cy * cy + cz * cz)) * 206264.8, 1e-3) << x << "," << y;
  }
}

}  // namespace
}  // namespace kov::align
