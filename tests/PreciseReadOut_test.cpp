// kov --precise --once --json --at=... against ERFA's one-call reduction from the
// catalogue, as a user would check the read-out.
#include <cmath>
#include <cstdlib>
#include <string>

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include "machine/ShiftJis.h"
#include "astro/PreciseModel.h"
#include "control/ReadOut.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

double jsonNumber(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  EXPECT_NE(at, std::string::npos) << key;
  return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

struct Case {
  const char* siteLine;  // one site of a site file
  double lon, lat, height;
  CivilTime ut;
};

// North and south, east and west, 1° to 80°, 1992 to 2100.
const Case kCases[] = {
    {"Jodo,140.258E,37.720N,1580,+09.00", 140.258, 37.720, 1580, {2026, 12, 20, 13, 0, 0}},
    {"Reykjavik,21.94W,64.15N,30,+00.00", -21.94, 64.15, 30, {2000, 1, 1, 12, 0, 17}},
    {"Singapore,103.82E,1.35N,15,+08.00", 103.82, 1.35, 15, {2050, 6, 15, 3, 20, 34}},
    {"Arctic,15.6E,80.0N,10,+01.00", 15.6, 80.0, 10, {1992, 1, 1, 0, 0, 1}},
    {"Quito,78.51W,1.0S,2850,-05.00", -78.51, -1.0, 2850, {2075, 9, 30, 20, 59, 59}},
    {"Punta_Arenas,70.91W,53.16S,35,-03.00", -70.91, -53.16, 35, {2100, 12, 31, 23, 59, 30}},
    {"Ross,166.67E,80.0S,50,+12.00", 166.67, -80.0, 50, {2026, 12, 21, 7, 0, 3}},
};

TEST(PreciseReadOut, TheNumbersAreThoseOfTheRigorousPlace) {
  for (const Case& c : kCases) {
    for (bool refraction : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.siteLine << (refraction ? " -r" : ""));
      ScriptedPlatform sp;
      sp.files.add("japan.obs", std::string(c.siteLine) + "\r\n");
      sp.console.setFrontEnd(nullptr);
      LongOptions o;
      o.once = o.json = o.precise = true;
      o.site = "1";
      o.at = TimeRequest{c.ut, true};
      const std::string json = runReadOut(sp.platform, refraction ? "-r" : "", o).values;
      EXPECT_NE(json.find("\"model\": \"precise\""), std::string::npos) << json;
      // -r needs no refraction table here.
      for (const std::string& name : sp.files.opened) EXPECT_EQ(name.find("taikisa"), std::string::npos) << name;

      const bool south = c.lat < 0;
      const double ra = south ? (21 + 8 / 60.0 + 46.86357 / 3600) * 15 : (2 + 31 / 60.0 + 49.09456 / 3600) * 15;
      const double dec = (south ? -(88 + 57 / 60.0 + 23.3983 / 3600) : 89 + 15 / 60.0 + 50.7923 / 3600) * ERFA_DD2R;
      const double pmRa = south ? 25.96 : 44.48, pmDec = south ? 5.02 : -11.85;
      const double px = south ? 12.07 : 7.54, rv = south ? 11.9 : -16.42;
      const double mas = ERFA_DAS2R / 1000;
      double utc1, utc2;
      eraDtf2d("UTC", c.ut.year, c.ut.month, c.ut.day, c.ut.hour, c.ut.minute, c.ut.second, &utc1, &utc2);
      auto observe = [&](double pressure, double& az, double& zd, double& ha, double& d) {
        double ro, eo;
        eraAtco13(ra * ERFA_DD2R, dec, pmRa * mas / std::cos(dec), pmDec * mas, px / 1000, rv, utc1, utc2, 0,
                  c.lon * ERFA_DD2R, c.lat * ERFA_DD2R, c.height, 0, 0, pressure, 10, 0.5, 0.55, &az, &zd, &ha, &d,
                  &ro, &eo);
      };
      double az, zd, ha, d;
      observe(0, az, zd, ha, d);
      const double arcmin = ERFA_DAS2R * 60;

      const double shownHa = (jsonNumber(json, "finderHourAngleHours") - 12) * 15 * ERFA_DD2R;
      const double pole = south ? -ERFA_DPI / 2 : ERFA_DPI / 2;
      const double shownDec = pole - std::copysign(jsonNumber(json, "polarDistanceArcmin") * arcmin, pole);
      EXPECT_LT(eraSeps(shownHa, shownDec, ha, d) / arcmin, 0.05) << json;
      EXPECT_LT(std::fabs(eraAnpm(jsonNumber(json, "azimuthDeg") * ERFA_DD2R - az)) / arcmin, 0.1) << json;
      double altitude = ERFA_DPI / 2 - zd;
      if (refraction) {
        // ERFA's refraction, taken over near the horizon by the horizon formula.
        const double pressure = 1013.25 * std::pow(1 - 0.0065 * c.height / 288.15, 5.255877);
        double az2, zd2, ha2, d2;
        observe(pressure, az2, zd2, ha2, d2);
        altitude += horizonRefractionArcmin(altitude / ERFA_DD2R, (zd - zd2) / arcmin, pressure, 10) * arcmin;
      }
      EXPECT_LT(std::fabs(jsonNumber(json, "altitudeDeg") * ERFA_DD2R - altitude) / arcmin, refraction ? 0.2 : 0.1)
          << json;
    }
  }
}

}  // namespace
}  // namespace kov::test
