#include <cmath>

#include <gtest/gtest.h>

#include "astro/StarPosition.h"

namespace kov {
namespace {

float scaleFor(int southern) { return southern == 1 ? 3.68f : 3.75f; }

struct SplitCase {
  float x;
  int whole, minutes, seconds;
};

TEST(SplitSexagesimal, TruncatesEveryPartTowardZero) {
  const SplitCase cases[] = {
      {-0.5f, 0, -30, 0},  {139.7f, 139, 41, 59},   {12.0f, 12, 0, 0}, {0.0f, 0, 0, 0},
      {359.23166f, 359, 13, 53}, {23.999999f, 23, 59, 59}, {-10.25f, -10, -15, 0}, {-0.0001f, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Sexagesimal s = splitSexagesimal(c.x);
    EXPECT_EQ(s.whole, c.whole) << c.x;
    EXPECT_EQ(s.minutes, c.minutes) << c.x;
    EXPECT_EQ(s.seconds, c.seconds) << c.x;
  }
}

TEST(SplitSexagesimal, ValuesBeyondTheIntegerRangeSaturate) {
  EXPECT_EQ(splitSexagesimal(1e9f).whole, 32767);
  EXPECT_EQ(splitSexagesimal(-1e9f).whole, -32768);
  EXPECT_EQ(splitSexagesimal(std::nanf("")).whole, 0);
}

FinderState dailyStar(int southern, float mjd) {
  ActiveSite site;
  site.southern = southern != 0;
  TimeState time;
  time.mjd = mjd;
  FinderState f;
  computeDailyStar(site, time, f);
  return f;
}

TEST(ComputeDailyStar, AtTheNorthernEpochTheCatalogueStands) {
  const FinderState f = dailyStar(0, 48438);
  EXPECT_EQ(f.raOfDate, kReferenceStars[0].raAtEpoch);
  EXPECT_EQ(f.decOfDate, kReferenceStars[0].decAtEpoch);
  EXPECT_NEAR(f.polarDistanceArcmin, 46.43, 0.005);
  EXPECT_EQ(f.polarDistanceArcmin, f.polarDistance * 60.0f);
}

TEST(ComputeDailyStar, AnnualRatesFromTheMotionOverFourYears) {
  const float days = 1461;  // four years of 365.25 days
  const FinderState f = dailyStar(0, 48438 + days);
  const double annualRa = (f.raOfDate - kReferenceStars[0].raAtEpoch) * 1314900.0 / (days * 15.0);
  const double annualDec = (f.decOfDate - kReferenceStars[0].decAtEpoch) * 1314900.0 / days;
  EXPECT_NEAR(annualRa, 60.77, 0.02);
  EXPECT_NEAR(annualDec, 16.28, 0.05);
}

TEST(ComputeDailyStar, Year2000) {
  const FinderState north = dailyStar(0, 51544);
  EXPECT_NEAR(north.raOfDate, 37.836, 0.001);
  EXPECT_NEAR(north.decOfDate, 89.2646, 0.0001);
  EXPECT_NEAR(north.polarDistanceArcmin, 44.13, 0.005);
  const FinderState south = dailyStar(1, 51544);
  EXPECT_LT(south.decOfDate, -88.9f);
  EXPECT_NEAR(south.polarDistanceArcmin, 62.61, 0.005);
}

struct Finder {
  TimeState time;
  FinderState finder;
};

Finder finderAt(int southern, float latitude, float raOfDate, float localSiderealDeg, float p, float refraction = 0) {
  ActiveSite site;
  site.southern = southern != 0;
  site.latitude = latitude;
  Finder r;
  r.finder.raOfDate = raOfDate;
  r.finder.polarDistanceArcmin = p;
  r.finder.poleRefraction = refraction;
  r.time.localSiderealDeg = localSiderealDeg;
  r.time.localSidereal = localSiderealDeg / 15.0f;
  computeFinder(site, scaleFor(southern), r.time, r.finder);
  return r;
}

struct NorthCase {
  const char* what;
  float ra, lst;
  int fhaH;
  float finderAngle;
  int azD, azM, azS;
  float altitudeMinusLatitude;  // degrees
};

TEST(ComputeFinder, NorthernHourAngles) {
  const float p = 46.1f, lat = 35.0f, r = 1.5f;
  const NorthCase cases[] = {
      {"0 h", 37.5f, 37.5f, 12, 270, 0, 0, 0, (p + r) / 60},
      {"6 h", 37.5f, 127.5f, 18, 0, 359, 13, 54, r / 60},
      {"18 h", 137.5f, 47.5f, 6, 180, 0, 46, 5, r / 60},
      {"12 h", 37.5f, 217.5f, 0, 90, 0, 0, 0, (r - p) / 60},
  };
  for (const auto& c : cases) {
    const Finder f = finderAt(0, lat, c.ra, c.lst, p, r);
    EXPECT_EQ(f.finder.finderHourAngleH, c.fhaH) << c.what;
    EXPECT_EQ(f.finder.finderHourAngleM, 0) << c.what;
    EXPECT_EQ(f.finder.finderHourAngleS, 0) << c.what;
    EXPECT_NEAR(f.finder.finderAngle, c.finderAngle, 1e-4) << c.what;
    EXPECT_EQ(f.finder.azimuthD, c.azD) << c.what;
    EXPECT_EQ(f.finder.azimuthM, c.azM) << c.what;
    EXPECT_EQ(f.finder.azimuthS, c.azS) << c.what;
    EXPECT_NEAR(f.finder.altitude - lat, c.altitudeMinusLatitude, 1e-5) << c.what;
    EXPECT_FLOAT_EQ(f.finder.markerRadius, 3.75f * p) << c.what;
  }
}

TEST(ComputeFinder, NorthernValuesInTheirOwnSinglePrecisionOrder) {
  const Finder f = finderAt(0, 35.68f, 37.836f, 101.25f, 44.13f, 1.7f);
  const float angle = 180.0f - 37.836f + 101.25f + 90.0f;
  EXPECT_EQ(f.finder.finderAngle, angle);
  const float azimuth = std::cos((angle + 180.0f) * degToRad) * 44.13f / 60.0f + 720.0f;
  EXPECT_EQ(f.finder.azimuth, azimuth - 360.0f * std::floor(azimuth / 360.0f));
  EXPECT_EQ(f.finder.altitude, (std::sin((angle + 180.0f) * degToRad) * 44.13f + 1.7f) / 60.0f + 35.68f);
}

TEST(ComputeFinder, NearThePoleTheAltitudeAndOffsetComeFromTheSphere) {
  // Sites within a few polar distances of the pole: the star passes near or round the
  // zenith. The altitude is that of the polar triangle, never above 90 degrees; the shown
  // azimuth stays the star's sideways offset from the meridian, now on the sphere.
  const float p = 36.8f;
  for (int southern : {0, 1}) {
    for (float lat : {89.99f, 90.0f, 89.5f, 88.0f, 85.01f}) {
      for (float h = 0; h < 360; h += 7.5f) {
        SCOPED_TRACE(testing::Message() << "southern " << southern << " latitude " << lat << " h " << h);
        const Finder f = finderAt(southern, lat, 37.5f, 37.5f + h, p);
        const double rad = 3.14159265358979323846 / 180.0, pr = p / 60.0 * rad, hr = h * rad, phi = lat * rad;
        const double alt = std::asin(std::sin(phi) * std::cos(pr) + std::cos(phi) * std::sin(pr) * std::cos(hr)) / rad;
        EXPECT_LE(f.finder.altitude, 90.0f);
        EXPECT_NEAR(f.finder.altitude, alt, 1e-4);
        const double offset = std::asin(std::sin(pr) * std::sin(hr)) / rad;
        const double azimuth = southern ? 180.0 + offset : std::fmod(360.0 - offset, 360.0);
        EXPECT_NEAR(std::remainder(f.finder.azimuth - azimuth, 360.0), 0.0, 1e-4);
      }
    }
  }
  // At 89.99 degrees north and h = 0 the star stands beyond the zenith: 90 - p + 0.01.
  EXPECT_NEAR(finderAt(0, 89.99f, 37.5f, 37.5f, p).finder.altitude, 90.0 - p / 60.0 + 0.01, 1e-4);
  // Up to 85 degrees the small-angle forms of 1992, bit for bit.
  const Finder ordinary = finderAt(0, 85.0f, 37.836f, 101.25f, 44.13f);
  const float angle = 180.0f - 37.836f + 101.25f + 90.0f;
  EXPECT_EQ(ordinary.finder.altitude, (std::sin((angle + 180.0f) * degToRad) * 44.13f + 0.0f) / 60.0f + 85.0f);
}

struct SouthCase {
  const char* label;  // the reticle label that names the finder hour angle
  float lst;
  int fhaH;
  float dx, dy;  // direction of the marker from the centre, y up
  float azimuthMinus180, cosH;
};

TEST(ComputeFinder, SouthernMarkerStandsAtTheLabelOfItsHourAngle) {
  const float ra = 317.5f, p = 62.61f, lat = 33.0f;
  const SouthCase cases[] = {
      {"12 at the bottom", 317.5f, 12, 0, -1, 0, 1},
      {"18 on the left", 47.5f, 18, -1, 0, p / 60, 0},
      {"0 at the top", 137.5f, 0, 0, 1, 0, -1},
      {"6 on the right", 227.5f, 6, 1, 0, -p / 60, 0},
  };
  for (const auto& c : cases) {
    const Finder f = finderAt(1, lat, ra, c.lst, p);
    EXPECT_EQ(f.finder.finderHourAngleH, c.fhaH) << c.label;
    EXPECT_EQ(f.finder.finderHourAngleM, 0) << c.label;
    EXPECT_NEAR(std::cos(f.finder.finderAngle * degToRad), c.dx, 1e-5) << c.label;
    EXPECT_NEAR(std::sin(f.finder.finderAngle * degToRad), c.dy, 1e-5) << c.label;
    EXPECT_GE(f.finder.finderAngle, 0.0f);
    EXPECT_LT(f.finder.finderAngle, 360.0f);
    EXPECT_NEAR(f.finder.azimuth - 180.0f, c.azimuthMinus180, 1e-4) << c.label;
    EXPECT_NEAR(f.finder.altitude, lat + c.cosH * p / 60, 1e-5) << c.label;
    EXPECT_FLOAT_EQ(f.finder.markerRadius, 3.68f * p) << c.label;
  }
}

TEST(ComputeFinder, BelowTheHorizonNearTheEquatorEveryPartIsNegative) {
  const float latitudes[] = {0.0f, 0.2f, 0.5f};
  for (int southern = 0; southern <= 1; ++southern) {
    for (float lat : latitudes) {
      const Finder f = finderAt(southern, lat, 40.0f, 220.0f, 46.43f);  // h = 180 degrees
      ASSERT_LT(f.finder.altitude, 0.0f);
      EXPECT_LE(f.finder.altitudeD, 0);
      EXPECT_LE(f.finder.altitudeM, 0);
      EXPECT_LE(f.finder.altitudeS, 0);
      EXPECT_LT(f.finder.altitudeM, 0);
    }
  }
}

TEST(ComputeFinder, SplitsTheLocalSiderealTime) {
  const Finder f = finderAt(0, 35.0f, 37.5f, 202.5f, 46.1f);
  EXPECT_EQ(f.time.localSiderealH, 13);
  EXPECT_EQ(f.time.localSiderealM, 30);
  EXPECT_EQ(f.time.localSiderealS, 0);
}

TEST(ComputeFinder, AnglesStayInRangeAroundTheClock) {
  for (int southern = 0; southern <= 1; ++southern) {
    for (float lst = 0; lst < 360.0f; lst += 0.37f) {
      const Finder f = finderAt(southern, 35.0f, southern ? 317.3f : 37.9f, lst, 44.13f);
      ASSERT_GE(f.finder.finderAngle, 0.0f);
      ASSERT_LT(f.finder.finderAngle, 360.0f);
      ASSERT_GE(f.finder.finderHourAngle, 0.0f);
      ASSERT_LT(f.finder.finderHourAngle, 24.0f);
      ASSERT_GE(f.finder.azimuth, 0.0f);
      ASSERT_LT(f.finder.azimuth, 360.0f);
    }
  }
}

}  // namespace
}  // namespace kov
