// The faster ways to a frame's solution, against solve-field's own: frames followed by
// their stars while the knobs are turned give the axis that a full solution of the same
// frames gives, and a 24-megapixel frame solved binned still measures the planted error.
#include <cmath>

#include <gtest/gtest.h>

#include "align/AlignSession.h"
#include "align/Alignment.h"
#include "control/FastSolving.h"
#include "host/solver/AstrometrySolver.h"
#include "support/SyntheticSky.h"

namespace kov {
namespace {

using aligntest::Camera;
using aligntest::Mount;

const align::AlignSite kNorth{140.25778, 37.72, 1580};
const align::AlignSite kSouth{151.2, -33.87, 40};
constexpr double kT0 = 1798203600;  // 2026-12-25 13:00 UT

SolveHints hintsFor(const align::AlignSite& site, double scale) {
  SolveHints h;
  h.scaleArcsecPerPixel = scale;
  h.decDeg = site.latitudeDeg < 0 ? -90 : 90;
  h.radiusDeg = 15;
  h.cpuLimitSeconds = 20;
  return h;
}

// Two positions solved in full, then frames with the knobs turned a little more each time:
// each one followed by its stars, and the same frame solved in full, give axes within 0.1'.
TEST(TrackedFrames, GiveTheAxisOfAFullSolutionWhileTheKnobsTurn) {
  // The southern sky (the tracking itself is in pixels, the same for both).
  for (const align::AlignSite& site : {kSouth}) {
    Mount mount{site, 14, -9};
    const Camera camera;  // 1280 x 960 at 20"/pixel
    const auto stars = aligntest::loadStars(site.latitudeDeg < 0);
    auto solver = makeAstrometrySolver();
    const SolveHints hints = hintsFor(site, camera.scaleArcsecPerPixel);
    TrackingSolver tracking(*solver);
    align::AlignSession tracked(site, true), full(site, true);
    for (int k = 0; k < 5; ++k) {
      if (k >= 2) mount.altitudeKnobArcmin = -3.0 * (k - 1), mount.azimuthKnobArcmin = 2.0 * (k - 1);
      const double t = kT0 + 10.0 * k;
      const FrameImage frame = aligntest::renderFrame(stars, mount, camera, t, k == 0 ? 0 : 60, 40 + k);
      SolvedFrame a = tracking.solve(frame, hints), b = solver->solve(frame, hints);
      ASSERT_TRUE(a.solved && b.solved) << a.reason << b.reason;
      a.unixSeconds = b.unixSeconds = t;
      tracked.add(a);
      full.add(b);
      if (k >= 2) {
        // After the two positions the frames are followed: a fraction of the solver's time.
        EXPECT_LT(a.solveSeconds, b.solveSeconds / 4) << k;
        const align::AlignmentError& e = tracked.alignment()->error;
        const align::AlignmentError& f = full.alignment()->error;
        EXPECT_NEAR(e.altitudeArcmin, f.altitudeArcmin, 0.1) << site.latitudeDeg << " frame " << k;
        EXPECT_NEAR(e.azimuthArcmin, f.azimuthArcmin, 0.1) << site.latitudeDeg << " frame " << k;
        // And the knobs' turns show: the error moves with them.
        EXPECT_NEAR(e.altitudeArcmin, 14 - 3.0 * (k - 1), 0.3) << k;
      }
    }
  }
}

// 6000 x 4000 pixels at 4.5"/pixel (the field of the 1280 x 960 frames): binned 4 x 4 for
// the solver, the error within 0.1' of the planted one.
TEST(DownsampledFrames, MeasureThePlantedError) {
  const Mount mount{kNorth, -6.5, 11};
  Camera camera;
  camera.width = 6000, camera.height = 4000;
  camera.scaleArcsecPerPixel = 4.5;
  camera.seeingFwhmPixels = 4;
  camera.hotPixels = 400;
  const auto stars = aligntest::loadStars(false);
  DownsampledSolver solver(makeAstrometrySolver());
  std::vector<SolvedFrame> solved;
  for (int k = 0; k < 2; ++k) {
    const double t = kT0 + 30.0 * k;
    const FrameImage frame = aligntest::renderFrame(stars, mount, camera, t, 75.0 * k, 60 + k);
    SolvedFrame s = solver.solve(frame, hintsFor(kNorth, camera.scaleArcsecPerPixel));
    ASSERT_TRUE(s.solved) << s.reason;
    EXPECT_EQ(s.wcs.width, 6000);
    EXPECT_NEAR(align::pixelScaleArcsec(s.wcs), 4.5, 0.01);
    s.unixSeconds = t;
    solved.push_back(s);
  }
  const align::Alignment a = align::measureAlignment(kNorth, solved);
  ASSERT_TRUE(a.measured) << a.reason;
  EXPECT_NEAR(a.error.altitudeArcmin, -6.5, 0.1);
  EXPECT_NEAR(a.error.azimuthArcmin, 11, 0.1);
}

}  // namespace
}  // namespace kov
