#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "astro/TimeScales.h"

namespace kov {
namespace {

ActiveSite siteWithOffset(int utOffset, float longitude = 0) {
  ActiveSite s;
  s.utOffsetMinutes = utOffset * 60;
  s.longitude = longitude;
  return s;
}

ZoneTime at(int y, int mo, int d, int h, int mi, int s, int hundredths = 0) {
  ZoneTime c;
  c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s;
  c.secondsSinceMidnight = static_cast<float>(h * 3600 + mi * 60 + s) + static_cast<float>(hundredths) / 100.0f;
  return c;
}

struct DateCase {
  int y, m, d;
  float mjd;
};

TEST(MjdOfDate, KnownDates) {
  const DateCase cases[] = {
      {1991, 12, 31, 48621}, {1992, 1, 1, 48622},   {2000, 1, 1, 51544},  {2000, 2, 29, 51603},
      {2000, 3, 1, 51604},   {2016, 12, 31, 57753}, {2017, 12, 31, 58118}, {2026, 1, 1, 61041},
      {2026, 5, 4, 61164},   {2100, 2, 28, 88127},  {2100, 3, 1, 88128},   {1900, 1, 1, 15020},
      {1858, 11, 17, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(mjdOfDate(c.y, c.m, c.d), c.mjd) << c.y << "-" << c.m << "-" << c.d;
}

TEST(MjdOfDate, AgreesWithTheCivilCalendarEveryDayFrom1800To2200) {
  using namespace std::chrono;
  for (sys_days day = sys_days{year{1800} / 1 / 1}; day < sys_days{year{2200} / 1 / 1}; day += days{1}) {
    const year_month_day ymd{day};
    const float expected = static_cast<float>(day.time_since_epoch().count() + 40587);
    ASSERT_EQ(mjdOfDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))), expected)
        << int(ymd.year()) << "-" << unsigned(ymd.month()) << "-" << unsigned(ymd.day());
  }
}

struct UtDateCase {
  int utOffset, hour, minute;
  float mjdShift;
  int utMidnightHour;  // the zone hour of 0 h UT
};

TEST(ComputeDailyTime, MovesToTheUtDate) {
  const float d = mjdOfDate(2024, 2, 29);
  const UtDateCase cases[] = {
      {9, 8, 59, -1, 9},  {9, 9, 0, 0, 9},   {9, 0, 0, -1, 9},   {-5, 18, 59, 0, 19}, {-5, 19, 0, 1, 19},
      {-5, 23, 59, 1, 19}, {0, 0, 0, 0, 0}, {0, 23, 59, 0, 0}, {14, 13, 59, -1, 14}, {14, 14, 0, 0, 14},
      {-12, 11, 59, 0, 12},
      {-12, 12, 0, 1, 12},
  };
  for (const auto& c : cases) {
    TimeState t;
    computeDailyTime(siteWithOffset(c.utOffset), at(2024, 2, 29, c.hour, c.minute, 0), t);
    EXPECT_EQ(t.mjd, d + c.mjdShift) << "offset " << c.utOffset << " at " << c.hour << ":" << c.minute;
    EXPECT_EQ(t.year, 2024.0f);  // the clock date, not the UT date
    EXPECT_EQ(t.day, 29.0f);
  }
}

struct SiderealCase {
  int y, m, d;
  const char* mjdText;
  float h, mi, s;
};

TEST(ComputeDailyTime, SiderealTimeAtZeroHoursUt) {
  const SiderealCase cases[] = {
      {1992, 1, 1, " 48622", 6, 39, 37},
      {2000, 1, 1, " 51544", 6, 39, 52},
  };
  for (const auto& c : cases) {
    TimeState t;
    computeDailyTime(siteWithOffset(0), at(c.y, c.m, c.d, 12, 0, 0), t);
    EXPECT_EQ(t.mjdText, c.mjdText);
    EXPECT_EQ(t.sidereal0hH, c.h);
    EXPECT_EQ(t.sidereal0hM, c.mi);
    EXPECT_EQ(t.sidereal0hS, c.s);
    EXPECT_EQ(t.sidereal0hDeg, t.sidereal0h * 15.0f);
  }
}

TEST(ComputeDailyTime, SiderealTimeStoredInSinglePrecision) {
  TimeState t;
  computeDailyTime(siteWithOffset(0), at(2000, 1, 1, 0, 0, 0), t);
  const float x = static_cast<float>(static_cast<double>(51544.0f - 40000.0f) * 0.06570982167 + 40.11030556);
  EXPECT_EQ(t.sidereal0h, x - 24.0f * std::trunc(x / 24.0f));
}

// Greenwich mean sidereal time at 0 h UT, hours, from the IAU 1982 expression.
double referenceGmst0(double mjd) {
  const double g = 6.697374558 + 0.06570982441908 * (mjd - 51544.5);
  return g - 24.0 * std::floor(g / 24.0);
}

TEST(ComputeDailyTime, SiderealTimeStaysInRangeAndTrueOverTwoCenturies) {
  const int years[] = {1858, 1900, 1950, 1965, 1966, 1991, 2017, 2026, 2050, 2100};
  for (int y : years) {
    for (int m = 1; m <= 12; ++m) {
      TimeState t;
      computeDailyTime(siteWithOffset(0), at(y, m, 15, 12, 0, 0), t);
      ASSERT_GE(t.sidereal0h, 0.0f) << y << "-" << m;
      ASSERT_LT(t.sidereal0h, 24.0f) << y << "-" << m;
      double diff = std::fabs(t.sidereal0h - referenceGmst0(t.mjd));
      if (diff > 12) diff = 24 - diff;
      EXPECT_LT(diff, 0.002) << y << "-" << m;  // within 7 s
    }
  }
}

TEST(ComputeCycleTimes, HundredthsCarryIntoUt) {
  const ActiveSite site = siteWithOffset(0);
  TimeState t;
  computeDailyTime(site, at(2000, 1, 1, 10, 0, 0), t);
  computeCycleTimes(site, at(2000, 1, 1, 10, 0, 59, 99), t);
  EXPECT_EQ(t.clockHour, 10.0f);
  EXPECT_EQ(t.clockMinute, 0.0f);
  EXPECT_EQ(t.clockSecond, 59.0f);
  EXPECT_NEAR(t.utHours, 10.0 + 59.99 / 3600.0, 2e-6);
  EXPECT_GT(t.utHours, 10.0f + 59.98f / 3600.0f);
}

TEST(ComputeCycleTimes, LastHalfHourOfTheUtDayAndTheDayAfter) {
  const ActiveSite site = siteWithOffset(9, 139.7f);
  TimeState t;
  computeDailyTime(site, at(2024, 3, 10, 9, 0, 0), t);  // UT date 2024-03-10
  computeCycleTimes(site, at(2024, 3, 11, 8, 30, 0), t);
  EXPECT_NEAR(t.utHours, 23.5f, 1e-5);
  computeCycleTimes(site, at(2024, 3, 11, 8, 59, 59, 99), t);
  EXPECT_GT(t.utHours, 23.99f);
  EXPECT_LT(t.utHours, 24.0f);
  const float before = t.localSiderealDeg;

  computeDailyTime(site, at(2024, 3, 11, 9, 0, 0), t);  // the next UT date
  EXPECT_EQ(t.mjd, mjdOfDate(2024, 3, 11));
  computeCycleTimes(site, at(2024, 3, 11, 9, 0, 0), t);
  EXPECT_NEAR(t.utHours, 0.0f, 1e-5);
  EXPECT_NEAR(t.localSiderealDeg - before, 0.01 / 240 * 1.0027, 2e-3);  // one hundredth later
}

TEST(ComputeCycleTimes, LocalSiderealTimeAgreesWithTheReference) {
  // Tokyo, 2000-01-01 21:00 JST = 12:00 UT.
  const ActiveSite site = siteWithOffset(9, 139.7f);
  TimeState t;
  computeDailyTime(site, at(2000, 1, 1, 21, 0, 0), t);
  computeCycleTimes(site, at(2000, 1, 1, 21, 0, 0), t);
  EXPECT_NEAR(t.utHours, 12.0f, 1e-5);
  double expected = (referenceGmst0(51544) + 12 * 1.00273790935) * 15 + 139.7;
  expected -= 360 * std::floor(expected / 360);
  EXPECT_NEAR(t.localSiderealDeg, expected, 0.01);
  EXPECT_FLOAT_EQ(t.localSidereal, t.localSiderealDeg / 15.0f);
}

TEST(ComputeCycleTimes, LocalSiderealTimeStaysInRangeOverADay) {
  const float longitudes[] = {-180.0f, -74.0f, 0.0f, 139.7f, 179.99f, 180.0f};
  const int offsets[] = {-12, -5, 0, 9, 14};
  for (float lon : longitudes) {
    for (int off : offsets) {
      const ActiveSite site = siteWithOffset(off, lon);
      TimeState t;
      computeDailyTime(site, at(2031, 6, 30, 0, 0, 0), t);
      for (int cs = 0; cs < 8640000; cs += 997) {
        ZoneTime c = at(2031, 6, 30, cs / 360000, (cs / 6000) % 60, (cs / 100) % 60);
        c.secondsSinceMidnight = static_cast<float>(cs) / 100.0f;
        computeCycleTimes(site, c, t);
        ASSERT_GE(t.utHours, 0.0f);
        ASSERT_LT(t.utHours, 24.0f);
        ASSERT_GE(t.localSiderealDeg, 0.0f) << lon << " " << off << " " << cs;
        ASSERT_LT(t.localSiderealDeg, 360.0f) << lon << " " << off << " " << cs;
        ASSERT_GE(t.localSidereal, 0.0f);
        ASSERT_LT(t.localSidereal, 24.0f);
      }
    }
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// The local sidereal time is summed in double in the written order and rounded once; a
// sum of longitude and sidereal degrees taken in single first gives other seconds at
// some instants, which are found here and must show the double sum.
TEST(ComputeCycleTimes, LocalSiderealTimeSummedInDoubleThroughout) {
  constexpr double kRate = 15.04106863875;
  const float longitudes[] = {140.25778f, -78.46778f, 139.7f, 72.88f, -0.0015f};
  int differing = 0;
  for (const float longitude : longitudes) {
    const ActiveSite site = siteWithOffset(9, longitude);
    for (int day = 1; day <= 28; ++day) {
      TimeState t;
      computeDailyTime(site, at(2026, 2, day, 12, 0, 0), t);
      for (int second = 0; second < 86400; second += 37) {
        computeCycleTimes(site, at(2026, 2, day, second / 3600, second / 60 % 60, second % 60), t);
        const auto whole = static_cast<float>(static_cast<double>(longitude) + static_cast<double>(t.sidereal0hDeg) +
                                              static_cast<double>(t.utHours) * kRate + 360.0);
        const auto partly = static_cast<float>(static_cast<double>(longitude + t.sidereal0hDeg) +
                                               static_cast<double>(t.utHours) * kRate + 360.0);
        if (whole == partly) continue;
        ++differing;
        const float deg = whole - 360.0f * std::floor(whole / 360.0f);
        ASSERT_EQ(t.localSiderealDeg, deg) << longitude << " day " << day << " second " << second;
      }
    }
  }
  EXPECT_GT(differing, 0);  // the scan met instants where the two orders part
}

}  // namespace
}  // namespace kov
