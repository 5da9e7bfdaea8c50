// The clock position and the next transits of the read-out for random instants and sites,
// against an independent computation: a direct ERFA reduction of the catalogue place
// (eraAtco13) under --precise, and the 1992 model's own hour angle at the instant it names
// for the transit.
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include "records/Calendar.h"
#include "machine/ShiftJis.h"
#include "astro/PreciseModel.h"
#include "control/ReadOut.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

constexpr double kSiderealDayMinutes = 1436.0682;

struct Sample {
  double longitude, latitude;  // degrees, east and north positive
  int elevation;
  CivilTime utc;
};

// Random sites in both hemispheres, 1 to 80 degrees from the equator, and instants from
// 1992 to 2099, from a fixed seed.
std::vector<Sample> samples(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lon(-179.9, 179.9), lat(1.0, 80.0), unit(0.0, 1.0);
  std::uniform_int_distribution<int> year(1992, 2099), month(1, 12), day(1, 28), hour(0, 23), minute(0, 59),
      second(0, 59), elevation(0, 3000);
  std::vector<Sample> out;
  for (int i = 0; i < count; ++i) {
    Sample s{lon(random), lat(random) * (unit(random) < 0.5 ? -1 : 1), elevation(random), {}};
    s.utc = CivilTime{year(random), month(random), day(random), hour(random), minute(random), second(random)};
    out.push_back(s);
  }
  return out;
}

std::map<std::string, std::string> readOut(const Sample& s, const CivilTime& utc, bool precise) {
  ScriptedPlatform sp;
  char line[96];
  std::snprintf(line, sizeof line, "Site,%.4f%c,%.4f%c,%d,+00.00\r\n", std::fabs(s.longitude), s.longitude < 0 ? 'W' : 'E',
                std::fabs(s.latitude), s.latitude < 0 ? 'S' : 'N', s.elevation);
  sp.files.add("japan.obs", line);
  sp.console.setFrontEnd(nullptr);
  LongOptions o;
  o.once = true;
  o.site = "1";
  o.at = TimeRequest{utc, true};
  o.precise = precise;
  o.reticle = "clock";
  o.reticleGiven = true;
  std::map<std::string, std::string> values;
  std::istringstream in(runReadOut(sp.platform, "", o).values);
  for (std::string l; std::getline(in, l);) values[l.substr(0, l.find(": "))] = l.substr(l.find(": ") + 2);
  return values;
}

// The observed hour angle (radians) of the reference star at a UTC instant, by ERFA alone.
double erfaHourAngle(const Sample& s, double mjd) {
  const CatalogueStar& star = kCatalogueStars[s.latitude < 0 ? 1 : 0];
  const double dec = star.decDeg * ERFA_DD2R;
  double aob, zob, hob, dob, rob, eo;
  eraAtco13(star.raDeg * ERFA_DD2R, dec, star.pmRaCosDecMasPerYear / 1000.0 * ERFA_DAS2R / std::cos(dec),
            star.pmDecMasPerYear / 1000.0 * ERFA_DAS2R, star.parallaxMas / 1000.0, star.radialVelocityKmPerS,
            2400000.5, mjd, 0.0, s.longitude * ERFA_DD2R, s.latitude * ERFA_DD2R, s.elevation, 0, 0, 0, 10, 0.5, 0.55,
            &aob, &zob, &hob, &dob, &rob, &eo);
  return hob;
}

// Minutes from mjd to the next instant where the hour angle is `target` (radians), by a
// few Newton steps on the ERFA hour angle.
double erfaMinutesTo(const Sample& s, double mjd, double target) {
  const double rate = 2 * ERFA_DPI * 1.0027379 / 1440.0;  // radians per minute
  double minutes = eraAnp(target - erfaHourAngle(s, mjd)) / rate;
  for (int i = 0; i < 3; ++i)
    minutes += std::remainder(target - erfaHourAngle(s, mjd + minutes / 1440.0), 2 * ERFA_DPI) / rate;
  return minutes;
}

double mjdOf(const CivilTime& t) {
  return static_cast<double>(daysFromCivil(t.year, t.month, t.day) + kMjdOf1970) +
         (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
}

// Two times within a sidereal day of each other, a transit of now being that of the next day.
double apart(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, std::fabs(d - kSiderealDayMinutes));
}

TEST(FinderDialAccuracy, PreciseAgainstErfaAt500RandomInstantsAndSites) {
  for (const Sample& s : samples(19, 500)) {
    const auto v = readOut(s, s.utc, true);
    const double mjd = mjdOf(s.utc);
    const double hob = erfaHourAngle(s, mjd) * ERFA_DR2D;
    const double want = s.latitude < 0 ? hob + 180 : 180 - hob;  // the dial angle of the finder's view
    SCOPED_TRACE(testing::Message() << "site " << s.longitude << "," << s.latitude << " at " << s.utc.year << "-"
                                    << s.utc.month << "-" << s.utc.day << " " << s.utc.hour << ":" << s.utc.minute);
    // One minute of the 12-hour dial is half a degree.
    EXPECT_LT(std::fabs(std::remainder(std::stod(v.at("clockAngleDeg")) - want, 360.0)), 0.5);
    EXPECT_LT(apart(std::stod(v.at("minutesToUpperTransit")), erfaMinutesTo(s, mjd, 0)), 1.0);
    EXPECT_LT(apart(std::stod(v.at("minutesToLowerTransit")), erfaMinutesTo(s, mjd, ERFA_DPI)), 1.0);
  }
}

// The 1992 model at the instant it names for each transit stands at hour angle 0 or 12 h
// by its own reckoning: its sidereal rate and its daily star place.
TEST(FinderDialAccuracy, Model1992ReachesTheTransitsItNames) {
  for (const Sample& s : samples(1992, 500)) {
    const auto v = readOut(s, s.utc, false);
    SCOPED_TRACE(testing::Message() << "site " << s.longitude << "," << s.latitude << " at " << s.utc.year);
    for (const char* field : {"nextUpperTransit", "nextLowerTransit"}) {
      const std::string at = v.at(field);  // YYYY-MM-DDTHH:MM:SS, zone time = UT here
      const CivilTime t{std::stoi(at.substr(0, 4)), std::stoi(at.substr(5, 2)), std::stoi(at.substr(8, 2)),
                        std::stoi(at.substr(11, 2)), std::stoi(at.substr(14, 2)), std::stoi(at.substr(17, 2))};
      const double f = std::stod(readOut(s, t, false).at("finderHourAngleHours"));
      const double target = field[4] == 'U' ? 12.0 : 0.0;
      // One minute of time turns the hour angle by a minute and a sixth of a second.
      EXPECT_LT(std::fabs(std::remainder(f - target, 24.0)), 1.0 / 60.0) << field << " " << at;
    }
  }
}

}  // namespace
}  // namespace kov::test
