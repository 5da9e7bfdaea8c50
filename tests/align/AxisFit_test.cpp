// The axis from the observed directions that the synthetic sky gives a grid of pixels:
// the fit and the comparison with the pole, without a solver, for errors from 1' to 5°
// in every direction, both hemispheres, turns of 30° to 90°, and the Earth turning
// between the exposures.
#include <cmath>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "align/Alignment.h"
#include "support/SyntheticSky.h"

namespace kov {
namespace {

using aligntest::Camera;
using aligntest::Mount;

struct AxisCase {
  const char* name;
  align::AlignSite site;
  double altErr, azErr;          // arcmin
  std::vector<double> turns;     // degrees, one frame each
  double secondsBetween;         // between the exposures
};
// The case by its name in test listings (not its bytes).
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

const align::AlignSite kNorth{140.25778, 37.72, 1580};
const align::AlignSite kSouth{151.2, -33.87, 40};
const align::AlignSite kHighSouth{-70.74, -30.24, 2700};

class AxisFitCase : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisFitCase, FindsThePlantedErrorWithinAFewHundredthsOfAnArcsecond) {
  const AxisCase& c = GetParam();
  const Mount mount{c.site, c.altErr, c.azErr};
  const Camera camera;
  const double t0 = 1798203600;  // 2026-12-25 13:00 UT
  std::vector<std::vector<align::Vector3>> grids;
  for (std::size_t k = 0; k < c.turns.size(); ++k)
    grids.push_back(aligntest::renderedGrid(mount, camera, t0 + c.secondsBetween * k, c.turns[k], 9));
  const align::Horizon horizon(c.site, t0, true);
  const align::AxisFit fit = align::fitAxis(grids, horizon.pole());
  ASSERT_TRUE(fit.found) << fit.reason;
  align::Alignment a;
  align::describeAxis(c.site, fit.axis, t0, true, a);
  EXPECT_NEAR(a.error.altitudeArcmin, c.altErr, 0.001);
  EXPECT_NEAR(a.error.azimuthArcmin, c.azErr, 0.001);
  EXPECT_NEAR(a.error.totalArcmin, std::hypot(c.altErr, c.azErr), 0.02 * std::hypot(c.altErr, c.azErr) + 0.001);
  EXPECT_NEAR(fit.largestTurnDeg, std::fabs(c.turns.back() - c.turns.front()), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AxisFitCase,
    ::testing::Values(AxisCase{"north_1arcmin_up_30deg", kNorth, 1, 0, {0, 30}, 20},
                      AxisCase{"north_5deg_east_90deg", kNorth, 0, 300, {0, 90}, 60},
                      AxisCase{"north_low_west_turned_back", kNorth, -42, -17, {0, -45}, 30},
                      AxisCase{"north_3deg_diagonal_three_frames", kNorth, 127, -127, {0, 30, 75}, 120},
                      AxisCase{"south_1arcmin_east", kSouth, 0, 1, {0, 60}, 20},
                      AxisCase{"south_5deg_down_30deg", kSouth, -300, 0, {0, 30}, 300},
                      AxisCase{"south_high_site_mixed", kHighSouth, 12.5, -3.3, {10, 80}, 45}),
    [](const auto& info) { return std::string(info.param.name); });

// The sign convention of the error: an axis above and east of the pole is positive in both.
TEST(AlignmentError, AxisAboveAndEastOfThePoleIsPositive) {
  const align::Vector3 pole = align::fromAzAlt(0, 38);
  const align::AlignmentError e = align::errorAgainstPole(align::fromAzAlt(0.5, 38.25), pole);
  EXPECT_NEAR(e.altitudeArcmin, 15, 1e-9);
  EXPECT_NEAR(e.azimuthArcmin, 30 * std::cos(38 * 3.14159265358979 / 180), 1e-6);
  const align::AlignmentError south = align::errorAgainstPole(align::fromAzAlt(179.5, 33.75), align::fromAzAlt(180, 34));
  EXPECT_NEAR(south.altitudeArcmin, -15, 1e-9);
  EXPECT_LT(south.azimuthArcmin, 0);  // east of the southern pole: an azimuth below 180°
}

// The words for the knobs: towards the pole, east and west as the sky has them.
TEST(AlignmentAdvice, NamesTheWayToTurnEachKnob) {
  EXPECT_EQ(align::altitudeAdvice(4.24), "lower 4.2′");
  EXPECT_EQ(align::altitudeAdvice(-0.05), "raise 0.1′");
  EXPECT_EQ(align::azimuthAdvice(1.7, false), "move west 1.7′");  // east of the northern pole
  EXPECT_EQ(align::azimuthAdvice(-1.7, false), "move east 1.7′");
  EXPECT_EQ(align::azimuthAdvice(1.7, true), "move east 1.7′");   // west of the southern pole
  EXPECT_EQ(align::azimuthAdvice(-1.7, true), "move west 1.7′");
}

TEST(AxisFit, RefusesFramesThatWereNotTurned) {
  const Mount mount{kNorth, 30, 30};
  const Camera camera;
  const double t0 = 1798203600;
  const std::vector<std::vector<align::Vector3>> grids = {aligntest::renderedGrid(mount, camera, t0, 0, 9),
                                                          aligntest::renderedGrid(mount, camera, t0 + 5, 2, 9)};
  const align::AxisFit fit = align::fitAxis(grids, align::Horizon(kNorth, t0).pole());
  EXPECT_FALSE(fit.found);
  EXPECT_NE(fit.reason.find("turn it by 30°"), std::string::npos) << fit.reason;
  EXPECT_FALSE(align::fitAxis({grids[0]}, align::Horizon(kNorth, t0).pole()).found);
}

// The observed place of the pole: north at the latitude, lifted by the refraction there.
TEST(Horizon, ThePoleStandsAtTheLatitudeRaisedByRefraction) {
  const align::Horizon refracted(kNorth, 1798203600, true), plain(kNorth, 1798203600, false);
  double az = 0, alt = 0, az0 = 0, alt0 = 0;
  align::azAltOf(refracted.pole(), az, alt);
  align::azAltOf(plain.pole(), az0, alt0);
  EXPECT_NEAR(std::remainder(az0, 360.0), 0, 1e-4);
  EXPECT_NEAR(alt0, 37.72, 0.2);  // geodetic latitude, less diurnal aberration's 0.3"
  // Refraction at 38° altitude and 1580 m: about 1.0' at sea level, times 0.83 for the pressure.
  EXPECT_NEAR((alt - alt0) * 60, 1.04, 0.12);
  // South of the equator the pole is the southern one, due south.
  align::azAltOf(align::Horizon(kSouth, 1798203600, false).pole(), az0, alt0);
  EXPECT_NEAR(az0, 180, 1e-4);
  EXPECT_NEAR(alt0, 33.87, 0.2);
  // ICRS to observed and back is the identity.
  const align::Vector3 v = align::unitVector(37.95, 89.26);
  const align::Vector3 back = refracted.icrsOf(refracted.observedOf(v));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], v[i], 1e-9);
}

}  // namespace
}  // namespace kov
