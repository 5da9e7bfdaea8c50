#include "sites/CoordinateSite.h"

#include <gtest/gtest.h>

#include "sites/GpsSite.h"

namespace kov::test {
namespace {

TEST(CoordinateSite, LettersOrSignsLatitudeFirstUnlessTheLettersSayOtherwise) {
  struct {
    const char* text;
    const char* lon;
    const char* lat;
    int elevation;
  } cases[] = {
      {"51.4769N,0.0015W,46", "W 0 0 5", "N 51 28 36", 46},
      {"-33.87,151.21,58", "E 151 12 36", "S 33 52 11", 58},  // in single precision, as a file reads it
      {"0.0015W, 51.4769N", "W 0 0 5", "N 51 28 36", 0},
      {"35.68 , 139.7", "E 139 41 59", "N 35 40 48", 0},
      {"+10,-20,8848.6", "W 20 0 0", "N 10 0 0", 8849},
      {"90s,180e,-400", "E 180 0 0", "S 90 0 0", -400},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto r = coordinateSite(c.text, error);
    ASSERT_TRUE(r) << c.text << ": " << error;
    EXPECT_EQ(r->lonLetter + " " + std::to_string(r->lonDeg) + " " + std::to_string(r->lonMin) + " " +
                  std::to_string(r->lonSec),
              c.lon)
        << c.text;
    EXPECT_EQ(r->latLetter + " " + std::to_string(r->latDeg) + " " + std::to_string(r->latMin) + " " +
                  std::to_string(r->latSec),
              c.lat)
        << c.text;
    EXPECT_EQ(r->elevation, c.elevation) << c.text;
    EXPECT_TRUE(r->zoneName.empty());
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
      {"10,", "decimal degrees"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(coordinateSite(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
  }
  // Names with commas stay names.
  EXPECT_FALSE(looksLikeCoordinates("Mauna Kea, Hawaii"));
  EXPECT_FALSE(looksLikeCoordinates("12"));
  EXPECT_TRUE(looksLikeCoordinates("-33.87,151.21"));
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
