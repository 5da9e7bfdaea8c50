// The rigorous model against ERFA's one-call reduction from the catalogue (eraAtco13),
// with the catalogue values written out here once more.
#include <algorithm>
#include <cmath>
#include <vector>

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include "records/Calendar.h"
#include "records/ProgramEnd.h"
#include "astro/PreciseModel.h"
#include "astro/StarModel.h"
#include "astro/StarPosition.h"
#include "astro/TimeScales.h"

namespace kov {
namespace {

constexpr double kArcmin = ERFA_DAS2R * 60.0;

struct Catalogue {
  double ra, dec, pmRaCosDec, pmDec, parallax, rv;  // h m s and d m s folded, mas/yr, mas, km/s
};
const Catalogue kPolaris{(2 + 31 / 60.0 + 49.09456 / 3600) * 15, 89 + 15 / 60.0 + 50.7923 / 3600, 44.48, -11.85,
                         7.54, -16.42};
const Catalogue kSigmaOct{(21 + 8 / 60.0 + 46.86357 / 3600) * 15, -(88 + 57 / 60.0 + 23.3983 / 3600), 25.96, 5.02,
                          12.07, 11.9};

struct Observed {
  double azimuth, zenith, hourAngle, dec;  // radians
};

Observed reference(const Catalogue& c, int year, int month, int day, double seconds, double lonDeg, double latDeg,
                   double height, double pressure) {
  double utc1, utc2;
  eraDtf2d("UTC", year, month, day, 0, 0, 0.0, &utc1, &utc2);
  utc2 += seconds / 86400.0;
  const double dec = c.dec * ERFA_DD2R;
  const double mas = ERFA_DAS2R / 1000;
  Observed o{};
  double rob, eo;
  EXPECT_GE(eraAtco13(c.ra * ERFA_DD2R, dec, c.pmRaCosDec * mas / std::cos(dec), c.pmDec * mas, c.parallax / 1000,
                      c.rv, utc1, utc2, 0.0, lonDeg * ERFA_DD2R, latDeg * ERFA_DD2R, height, 0.0, 0.0, pressure, 10.0,
                      0.5, 0.55, &o.azimuth, &o.zenith, &o.hourAngle, &o.dec, &rob, &eo),
            0);
  return o;
}

struct SiteCase {
  const char* name;
  float lonDeg, latDeg;  // east and north positive
  std::int16_t elevation;
  int year, month, day;
  double seconds;  // UTC
};

const SiteCase kCases[] = {
    {"Jodo-daira", 140.258f, 37.720f, 1580, 2026, 12, 20, 13 * 3600.0},
    {"Reykjavik", -21.94f, 64.15f, 30, 2000, 1, 1, 12 * 3600.0 + 17.5},
    {"Singapore", 103.82f, 1.35f, 15, 2050, 6, 15, 3 * 3600.0 + 1234.56},
    {"north of Svalbard", 15.6f, 80.0f, 10, 1992, 1, 1, 0.25},
    {"Quito", -78.51f, -1.0f, 2850, 2075, 9, 30, 20 * 3600.0 + 59.99},
    {"Sydney", 151.21f, -33.87f, 40, 1992, 3, 1, 10 * 3600.0},
    {"Punta Arenas", -70.91f, -53.16f, 35, 2100, 12, 31, 86399.5},
    {"Ross Ice Shelf", 166.67f, -80.0f, 50, 2026, 12, 21, 7 * 3600.0 + 3.3},
};

ActiveSite siteOf(const SiteCase& c) {
  ActiveSite s;
  s.longitude = c.lonDeg;
  s.latitude = std::fabs(c.latDeg);
  s.southern = c.latDeg < 0;
  s.elevation = c.elevation;
  return s;
}

struct Shown {
  TimeState time;
  FinderState finder;
};

// Steps one model through a second and on through the minute, as the cycle does.
void forEachStep(StarModel& model, const SiteCase& c, const auto& check) {
  const ActiveSite site = siteOf(c);
  Shown shown;
  shown.time.mjd = mjdOfDate(c.year, c.month, c.day);
  model.daily(site, utcFromZoneTime(c.year, c.month, c.day, c.seconds, 0), shown.time, shown.finder);
  for (double dt : {0.0, 0.37, 0.49, 1.01, 30.2, 59.7}) {
    const double seconds = c.seconds + dt;
    const UtcInstant now = utcFromZoneTime(c.year, c.month, c.day, seconds, 0);
    model.step(site, now, 3.75f, shown.time, shown.finder);
    check(shown, seconds);
  }
}

double arcminBetween(double a, double b) { return std::fabs(eraAnpm(a - b)) / kArcmin; }

TEST(PreciseModel, PlaceAzimuthAndAltitudeAgreeWithTheRigorousReduction) {
  auto model = makePreciseModel(PreciseConditions{false});
  for (const SiteCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Catalogue& star = c.latDeg < 0 ? kSigmaOct : kPolaris;
    forEachStep(*model, c, [&](const Shown& s, double seconds) {
      const Observed o = reference(star, c.year, c.month, c.day, seconds, c.lonDeg, c.latDeg, c.elevation, 0.0);
      // The shown place: the finder hour angle is the hour angle plus 12 h.
      const double ha = (s.finder.finderHourAngle - 12.0) * 15.0 * ERFA_DD2R;
      const double pole = c.latDeg < 0 ? -ERFA_DPI / 2 : ERFA_DPI / 2;
      const double dec = pole - std::copysign(s.finder.polarDistanceArcmin * kArcmin, pole);
      EXPECT_LT(eraSeps(ha, dec, o.hourAngle, o.dec) / kArcmin, 0.05) << seconds;
      EXPECT_LT(arcminBetween(s.finder.azimuth * ERFA_DD2R, o.azimuth), 0.1) << seconds;
      EXPECT_LT(arcminBetween(s.finder.altitude * ERFA_DD2R, ERFA_DPI / 2 - o.zenith), 0.1) << seconds;
      EXPECT_EQ(s.finder.poleRefraction, 0.0f);
      EXPECT_EQ(s.finder.markerRadius, 3.75f * s.finder.polarDistanceArcmin);
    });
  }
}

TEST(PreciseModel, RefractedAltitudeAgreesWithTheRigorousReductionForTheSitesAir) {
  auto model = makePreciseModel(PreciseConditions{true});
  for (const SiteCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Catalogue& star = c.latDeg < 0 ? kSigmaOct : kPolaris;
    const double pressure = standardPressureHpa(c.elevation);
    forEachStep(*model, c, [&](const Shown& s, double seconds) {
      const Observed airless = reference(star, c.year, c.month, c.day, seconds, c.lonDeg, c.latDeg, c.elevation, 0);
      const Observed o = reference(star, c.year, c.month, c.day, seconds, c.lonDeg, c.latDeg, c.elevation, pressure);
      // ERFA's refraction, taken over near the horizon by the horizon formula.
      const double airlessAltitude = 90.0 - airless.zenith / ERFA_DD2R;
      const double refraction =
          horizonRefractionArcmin(airlessAltitude, (airless.zenith - o.zenith) / kArcmin, pressure, 10.0);
      EXPECT_LT(std::fabs(s.finder.altitude - airlessAltitude - refraction / 60.0) * 60.0, 0.2) << seconds;
      EXPECT_NEAR(s.finder.poleRefraction, refraction, 0.2) << seconds;
      // The place itself stays unrefracted.
      const double ha = (s.finder.finderHourAngle - 12.0) * 15.0 * ERFA_DD2R;
      EXPECT_LT(arcminBetween(ha, airless.hourAngle) * std::cos(airless.dec), 0.05) << seconds;
      EXPECT_NEAR(s.finder.polarDistanceArcmin, (ERFA_DPI / 2 - std::fabs(airless.dec)) / kArcmin, 0.05);
    });
  }
}

// The night's air given: without it the results are those of the standard atmosphere at
// the elevation and 10 °C, to the bit; with it the refraction follows ERFA's constants
// for that air (the pole well above the horizon, where the horizon formula plays no part).
TEST(PreciseModel, TheNightsAirSetsTheRefraction) {
  struct Air {
    double pressure, temperature;
  } airs[] = {{1030, -20}, {700, 30}, {980, 10}};
  for (const SiteCase& c : kCases) {
    if (std::fabs(c.latDeg) < 10) continue;
    SCOPED_TRACE(c.name);
    auto standard = makePreciseModel(PreciseConditions{true});
    auto same = makePreciseModel(PreciseConditions{true, standardPressureHpa(c.elevation), 10.0});
    std::vector<float> standardAltitudes;
    forEachStep(*standard, c, [&](const Shown& s, double) { standardAltitudes.push_back(s.finder.altitude); });
    std::size_t k = 0;
    forEachStep(*same, c, [&](const Shown& s, double) { EXPECT_EQ(s.finder.altitude, standardAltitudes[k++]); });
    for (const Air& air : airs) {
      auto model = makePreciseModel(PreciseConditions{true, air.pressure, air.temperature});
      forEachStep(*model, c, [&](const Shown& s, double) {
        double a = 0, b = 0;
        eraRefco(air.pressure, air.temperature, 0.5, 0.55, &a, &b);
        const double t = std::tan(ERFA_DPI / 2 - (s.finder.altitude * ERFA_DD2R));
        EXPECT_NEAR(s.finder.poleRefraction, (a * t + b * t * t * t) / kArcmin, 0.005) << air.pressure;
      });
    }
  }
}

TEST(PreciseModel, DaysThatEndInALeapSecondKeepTheHourAngleOnTime) {
  // The clock's seconds of the day as ERFA's calendar counts a UTC day of 86401 s.
  struct Case {
    int year, month, day;
    double seconds;
  } cases[] = {{2016, 12, 31, 86399.0}, {2016, 12, 31, 43200.0}, {2016, 12, 31, 86399.99}, {2015, 6, 30, 86370.0},
               {2015, 6, 30, 3600.5},   {1992, 6, 30, 64800.0},  {1992, 6, 30, 86399.0}};
  const SiteCase site{"Jodo-daira", 140.258f, 37.720f, 1580, 0, 0, 0, 0};
  auto model = makePreciseModel(PreciseConditions{false});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.seconds);
    Shown shown;
    shown.time.mjd = mjdOfDate(c.year, c.month, c.day);
    const UtcInstant now = utcFromZoneTime(c.year, c.month, c.day, c.seconds, 0);
    model->daily(siteOf(site), now, shown.time, shown.finder);
    model->step(siteOf(site), now, 3.75f, shown.time, shown.finder);
    const int whole = static_cast<int>(c.seconds);
    double utc1, utc2;
    ASSERT_EQ(eraDtf2d("UTC", c.year, c.month, c.day, whole / 3600, whole / 60 % 60, whole % 60 + (c.seconds - whole),
                       &utc1, &utc2),
              0);
    const double dec = kPolaris.dec * ERFA_DD2R, mas = ERFA_DAS2R / 1000;
    double aob, zob, ha, d, rob, eo;
    eraAtco13(kPolaris.ra * ERFA_DD2R, dec, kPolaris.pmRaCosDec * mas / std::cos(dec), kPolaris.pmDec * mas,
              kPolaris.parallax / 1000, kPolaris.rv, utc1, utc2, 0.0, site.lonDeg * ERFA_DD2R, site.latDeg * ERFA_DD2R,
              site.elevation, 0, 0, 0, 10, 0.5, 0.55, &aob, &zob, &ha, &d, &rob, &eo);
    // Seconds of time between the shown finder hour angle and ERFA's; a day fraction
    // taken over 86400 s would put the end of the day a whole second late.
    const double shown12 = (shown.finder.finderHourAngle - 12.0) * 3600.0;
    EXPECT_NEAR(std::remainder(shown12 - ha / ERFA_D2PI * 86400.0, 86400.0), 0.0, 0.02);
  }
}

TEST(PreciseModel, AnInstantErfaCannotReduceIsAFailureNotStaleValues) {
  auto model = makePreciseModel(PreciseConditions{false});
  const ActiveSite site = siteOf(kCases[0]);
  Shown shown;
  model->step(site, UtcInstant{61394, 3600.0}, 3.75f, shown.time, shown.finder);
  EXPECT_THROW(model->step(site, UtcInstant{-3000000, 0.0}, 3.75f, shown.time, shown.finder), FatalError);
  shown.time.mjd = -3000000;
  EXPECT_THROW(model->daily(site, UtcInstant{-3000000, 0.0}, shown.time, shown.finder), FatalError);
}

TEST(PreciseModel, RefractionNearTheHorizonJoinsErfasSmoothly) {
  // ERFA's refraction at a true altitude, for sea-level air at 10 degrees C, as
  // eraAtioq applies it (the cosine of the zenith distance floored at 0.05).
  const double pressure = 1013.25;
  double refa, refb;
  eraRefco(pressure, 10.0, 0.5, 0.55, &refa, &refb);
  auto erfa = [&](double altitudeDeg) {
    const double z = std::max(std::sin(altitudeDeg * ERFA_DD2R), 0.05);
    const double tz = std::cos(altitudeDeg * ERFA_DD2R) / z;
    const double w = refb * tz * tz;
    return (refa + w) * tz / (1.0 + (refa + 3.0 * w) / (z * z)) / kArcmin;
  };
  auto shown = [&](double h) { return horizonRefractionArcmin(h, erfa(h), pressure, 10.0); };
  // At the horizon the refraction of the horizon formula, about 29' for this air, where
  // ERFA's own model gives 11'; from 5 degrees up ERFA's own.
  EXPECT_NEAR(shown(0.0), 29.1, 0.2);
  EXPECT_NEAR(shown(1.2), 21.0, 0.5);
  for (double h : {5.0, 10.0, 30.0, 60.0}) EXPECT_EQ(shown(h), erfa(h)) << h;
  // Thinner and warmer air refracts less.
  EXPECT_NEAR(horizonRefractionArcmin(0.0, 0.0, 837.0, 10.0), shown(0.0) * 837.0 / 1013.25, 1e-9);
  EXPECT_LT(saemundssonRefractionArcmin(0.0, 1010.0, 30.0), saemundssonRefractionArcmin(0.0, 1010.0, 0.0));
  // Falling all the way, with no step in value or slope at the ends of the blend.
  const double d = 1e-4;
  for (double h = -1.0; h < 10.0; h += 0.01) EXPECT_LT(shown(h + 0.01), shown(h)) << h;
  for (double edge : {3.0, 5.0}) {
    EXPECT_NEAR(shown(edge - d), shown(edge + d), 1e-3) << edge;
    const double below = (shown(edge - d) - shown(edge - 2 * d)) / d;
    const double above = (shown(edge + 2 * d) - shown(edge + d)) / d;
    EXPECT_NEAR(below, above, 0.01 * std::fabs(above)) << edge;
  }
}

TEST(PreciseModel, StandardAtmospherePressure) {
  EXPECT_NEAR(standardPressureHpa(0), 1013.25, 1e-9);
  EXPECT_NEAR(standardPressureHpa(1580), 837.0, 1.0);
  EXPECT_NEAR(standardPressureHpa(5000), 540.5, 1.0);
}

TEST(PreciseModel, ApparentSiderealTimeStaysNearTheMeanOfTheOldFormulas) {
  // Greenwich apparent and the 1992 mean sidereal time differ by the equation of the
  // equinoxes (about a second) and the drift of the old formula; a wrong unit, sign or
  // longitude would be hours off.
  const SiteCase& c = kCases[0];
  ActiveSite site = siteOf(c);
  site.utOffsetMinutes = 9 * 60;
  Shown old, precise;
  old.time.mjd = precise.time.mjd = mjdOfDate(c.year, c.month, c.day);
  const ZoneTime clock{c.year, c.month, c.day + 1, 7, 0, 0, 7 * 3600.0f, 0};
  computeDailyTime(site, clock, old.time);
  auto model = makePreciseModel(PreciseConditions{false});
  precise.time = old.time;
  model->daily(site, utcFromZoneTime(c.year, c.month, c.day + 1, 7 * 3600.0, 9 * 60), precise.time, precise.finder);
  EXPECT_NEAR(precise.time.sidereal0h, old.time.sidereal0h, 3.0 / 3600);
  computeCycleTimes(site, clock, precise.time);
  const float meanLst = precise.time.localSidereal;
  model->step(site, utcFromZoneTime(c.year, c.month, c.day + 1, 7 * 3600.0, 9 * 60), 3.75f, precise.time, precise.finder);
  EXPECT_NEAR(precise.time.localSidereal, meanLst, 3.0 / 3600);
  EXPECT_EQ(precise.time.localSiderealH, static_cast<int>(precise.time.localSidereal));
}

TEST(UtcFromZoneTime, CrossesDaysMonthsAndYears) {
  struct Case {
    int y, m, d;
    double zoneSeconds;
    int offset;
    std::int32_t mjd;
    double seconds;
  } cases[] = {
      {2026, 12, 21, 7 * 3600.0, 540, 61394, 22 * 3600.0},    // JST morning: the UT day before
      {1992, 1, 1, 3600.0, 540, 48621, 16 * 3600.0},          // back across the year
      {2026, 12, 31, 23 * 3600.0, -300, 61406, 4 * 3600.0},   // west: the next UT day
      {2000, 2, 29, 0.0, 0, 51603, 0.0},
      {2100, 3, 1, 0.5, 60, 88127, 23 * 3600.0 + 0.5},        // 2100 is not a leap year
      {2026, 12, 21, 3 * 3600.0, 330, 61394, 21 * 3600.0 + 1800.0},  // half an hour
  };
  for (const Case& c : cases) {
    const UtcInstant u = utcFromZoneTime(c.y, c.m, c.d, c.zoneSeconds, c.offset);
    EXPECT_EQ(u.mjd, c.mjd) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_DOUBLE_EQ(u.seconds, c.seconds) << c.y << "-" << c.m << "-" << c.d;
  }
}

}  // namespace
}  // namespace kov
