#include <cmath>

#include <gtest/gtest.h>

#include "sites/CoordinateSite.h"
#include "sites/GpsSite.h"
#include "sites/SiteTakeOver.h"

namespace kov::test {
namespace {

TEST(CoordinateSite, TheFormsPeopleWriteGiveThePositionAsTyped) {
  struct {
    const char* text;
    double lat, lon;      // as typed, north and east positive
    const char* lonDms;   // rounded to the second, as the screen shows it
    const char* latDms;
    int elevation;
  } cases[] = {
      {"51.4769N,0.0015W,46", 51.4769, -0.0015, "W 0 0 5", "N 51 28 37", 46},
      {"-33.87,151.21,58", -33.87, 151.21, "E 151 12 36", "S 33 52 12", 58},
      {"0.0015W, 51.4769N", 51.4769, -0.0015, "W 0 0 5", "N 51 28 37", 0},
      {"35.68 , 139.7", 35.68, 139.7, "E 139 42 0", "N 35 40 48", 0},
      {"+10,-20,8848.6", 10, -20, "W 20 0 0", "N 10 0 0", 8849},
      {"90s,180e,-400", -90, 180, "E 180 0 0", "S 90 0 0", -400},
      {"51\u00b028'N 0\u00b00'5\"W", 51 + 28 / 60.0, -5 / 3600.0, "W 0 0 5", "N 51 28 0", 0},
      {"51:28:36N,0:0:5.4W,46m", 51 + 28 / 60.0 + 36 / 3600.0, -5.4 / 3600.0, "W 0 0 5", "N 51 28 36", 46},
      {"51.48N 0.0W", 51.48, 0, "E 0 0 0", "N 51 28 48", 0},
      {"-33.87 151.21", -33.87, 151.21, "E 151 12 36", "S 33 52 12", 0},
      {"-33.87  151.21 58", -33.87, 151.21, "E 151 12 36", "S 33 52 12", 58},
      {"N51.4769,W0.0015", 51.4769, -0.0015, "W 0 0 5", "N 51 28 37", 0},
      {"S 33.87 E 151.21", -33.87, 151.21, "E 151 12 36", "S 33 52 12", 0},
      {"33\u00b052\u203211.9\u2033S,151\u00b012'36''E", -(33 + 52 / 60.0 + 11.9 / 3600), 151.21, "E 151 12 36",
       "S 33 52 12", 0},
      {"0.99999999N,0E", 0.99999999, 0, "E 0 0 0", "N 1 0 0", 0},  // rounding carries into the degrees
  };
  for (const auto& c : cases) {
    std::string error;
    const auto r = coordinateSite(c.text, error);
    ASSERT_TRUE(r) << c.text << ": " << error;
    EXPECT_TRUE(r->positionAsGiven);
    EXPECT_EQ(r->latDecimal, static_cast<float>(std::fabs(c.lat))) << c.text;
    EXPECT_EQ(r->lonDecimal, static_cast<float>(std::fabs(c.lon))) << c.text;
    EXPECT_EQ(r->lonLetter + " " + std::to_string(r->lonDeg) + " " + std::to_string(r->lonMin) + " " +
                  std::to_string(r->lonSec),
              c.lonDms)
        << c.text;
    EXPECT_EQ(r->latLetter + " " + std::to_string(r->latDeg) + " " + std::to_string(r->latMin) + " " +
                  std::to_string(r->latSec),
              c.latDms)
        << c.text;
    EXPECT_EQ(r->elevation, c.elevation) << c.text;
    EXPECT_TRUE(r->zoneName.empty());
    // The computations take the position as typed, signed as the site's letters say.
    const ActiveSite site = takeOverSite(*r, Settings{});
    EXPECT_EQ(site.southern ? -site.latitude : site.latitude, static_cast<float>(c.lat)) << c.text;
    EXPECT_EQ(site.longitude, static_cast<float>(c.lon)) << c.text;
  }
}

TEST(CoordinateSite, MalformedOrOutOfRangeValuesSayWhy) {
  struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"91,0", "latitude"},         {"0,180.5", "longitude"},       {"10N,20N", "one latitude"},
      {"10,20,30,40", "LAT,LON"},   {"10,abc", "decimal degrees"},  {"-10S,20", "decimal degrees"},
      {"10,20,9001", "elevation"},  {"10,20,1e3", "elevation"},     {"nan,20", "decimal degrees"},
      {"10,", "decimal degrees"},   {"N10S,20", "decimal degrees"}, {"10:60N,20E", "decimal degrees"},
      {"10\u00b0 61'N,20E", "decimal degrees"}, {"10 20 30 40", "LAT,LON"}, {"10N 20E 5km", "elevation"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(coordinateSite(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
  }
  // A value of megabytes is quoted by its start.
  std::string error;
  EXPECT_FALSE(coordinateSite(std::string(1 << 20, '1') + ",x", error));
  EXPECT_LT(error.size(), 600u);
  EXPECT_NE(error.find(std::string(40, '1') + "... (1048578 bytes)'"), std::string::npos) << error.substr(0, 100);
  // Names with commas stay names.
  EXPECT_FALSE(looksLikeCoordinates("Mauna Kea, Hawaii"));
  EXPECT_FALSE(looksLikeCoordinates("12"));
  EXPECT_TRUE(looksLikeCoordinates("-33.87,151.21"));
  EXPECT_TRUE(looksLikeCoordinates("-33.87 151.21"));
  EXPECT_TRUE(looksLikeCoordinates("N51.4769,W0.0015"));
  EXPECT_FALSE(looksLikeCoordinates("New York"));
  EXPECT_FALSE(looksLikeCoordinates("North 40"));
}

TEST(GpsSite, TheServiceOfTheOption) {
  EXPECT_EQ(gpsService("gps")->port, "2947");
  EXPECT_EQ(gpsService("GPS")->host, "localhost");
  EXPECT_EQ(gpsService("gps:12947")->port, "12947");
  const auto s = gpsService("gps:127.0.0.1:12947");
  EXPECT_EQ(s->host, "127.0.0.1");
  EXPECT_EQ(s->port, "12947");
  EXPECT_FALSE(gpsService("gpsville"));
  EXPECT_FALSE(gpsService("gps:"));
  EXPECT_FALSE(gpsService("Quito"));
}

}  // namespace
}  // namespace kov::test
