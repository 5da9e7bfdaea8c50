// The pole and the air: the same mount measured against the true pole, or with another
// night's pressure and temperature, moves the altitude error by the refraction those imply
// at the pole's altitude, as ERFA's refraction constants (eraRefco) give it.
#include <cmath>
#include <optional>
#include <vector>

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include "astro/PreciseModel.h"
#include "align/Alignment.h"
#include "support/SyntheticSky.h"

namespace kov {
namespace {

// ERFA's refraction, zenith distance z to the observed one, in arcminutes.
double refcoArcmin(double pressureHpa, double temperatureC, double altitudeDeg) {
  double a = 0, b = 0;
  eraRefco(pressureHpa, temperatureC, 0.5, 0.55, &a, &b);
  const double t = std::tan((90.0 - altitudeDeg) * ERFA_DD2R);
  return (a * t + b * t * t * t) / ERFA_DAS2R / 60.0;
}

struct AirCase {
  const char* name;
  align::AlignSite site;
  std::optional<double> pressureHpa, temperatureC;
  bool truePole;
};

TEST(PoleAndAir, MoveTheAltitudeErrorByTheRefractionTheyImply) {
  const align::AlignSite north{140.25778, 37.72, 1580}, south{151.2, -33.87, 40}, low{-21.94, 20.0, 30};
  const AirCase cases[] = {
      {"north_true_pole", north, std::nullopt, std::nullopt, true},
      {"north_high_pressure", north, 1000.0, std::nullopt, false},
      {"north_cold_night", north, std::nullopt, -20.0, false},
      {"south_true_pole_thin_warm_air", south, 700.0, 30.0, true},
      {"low_pole_high_pressure", low, 1030.0, 0.0, false},
  };
  const double t0 = 1798203600;  // 2026-12-25 13:00 UT
  for (const AirCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The mount as the default air measures it: 10' high and 5' east, turned 60°.
    const aligntest::Mount mount{c.site, 10, 5};
    const aligntest::Camera camera;
    const std::vector<std::vector<align::Vector3>> grids = {aligntest::renderedGrid(mount, camera, t0, 0, 9),
                                                           aligntest::renderedGrid(mount, camera, t0 + 30, 60, 9)};
    const align::AxisFit fit = align::fitAxis(grids, align::Horizon(c.site, t0).pole());
    ASSERT_TRUE(fit.found) << fit.reason;
    align::Alignment standard, chosen;
    align::describeAxis(c.site, fit.axis, t0 + 30, true, standard);
    align::AlignSite site = c.site;
    site.pressureHpa = c.pressureHpa;
    site.temperatureC = c.temperatureC;
    site.truePole = c.truePole;
    align::describeAxis(site, fit.axis, t0 + 30, true, chosen);
    EXPECT_NEAR(standard.error.altitudeArcmin, 10, 0.001);

    // The pole is raised by the night's refraction (none for the true pole) instead of the
    // standard one: the error moves by the difference.
    const double poleAltitude = standard.poleAltDeg;
    const double defaultRefraction = refcoArcmin(standardPressureHpa(c.site.elevationM), 10.0, poleAltitude);
    const double nightRefraction =
        c.truePole ? 0.0
                   : refcoArcmin(c.pressureHpa.value_or(standardPressureHpa(c.site.elevationM)),
                                 c.temperatureC.value_or(10.0), poleAltitude);
    const double moved = chosen.error.altitudeArcmin - standard.error.altitudeArcmin;
    EXPECT_NEAR(moved, defaultRefraction - nightRefraction, 0.002) << "pole at " << poleAltitude << "°";
    EXPECT_GT(std::fabs(moved), 0.05);  // the cases move it visibly
    // Refraction is vertical: the azimuth error stays.
    EXPECT_NEAR(chosen.error.azimuthArcmin, standard.error.azimuthArcmin, 0.002);
  }
}

}  // namespace
}  // namespace kov
