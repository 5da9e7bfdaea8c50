#include <gtest/gtest.h>

#include "sites/SiteTakeOver.h"

namespace kov {
namespace {

TEST(TakeOverSite, SignsLettersAndFixedJst) {
  SiteRecord r;
  r.name = "x";
  r.lonLetter = "w", r.lonDeg = 155, r.lonMin = 30, r.lonSec = 36;
  r.latLetter = "s", r.latDeg = 19, r.latMin = 49, r.latSec = 12;
  r.elevation = 4200;
  r.utOffsetMinutes = -10 * 60;
  Settings settings;
  ActiveSite s = takeOverSite(r, settings);
  EXPECT_FLOAT_EQ(s.longitude, -(155 + 30 / 60.0f + 36 / 3600.0f));
  EXPECT_FLOAT_EQ(s.latitude, 19 + 49 / 60.0f + 12 / 3600.0f);
  EXPECT_TRUE(s.southern);
  EXPECT_EQ(s.utOffsetMinutes, -10 * 60);
  EXPECT_EQ(s.elevation, 4200);
  EXPECT_EQ(s.latLetter, "s");

  settings.fixedJst = true;
  s = takeOverSite(r, settings);
  EXPECT_EQ(s.utOffsetMinutes, 9 * 60);
  EXPECT_LT(s.longitude, -155.0f);  // still the site's own longitude

  r.lonLetter = "E", r.latLetter = "N";
  s = takeOverSite(r, settings);
  EXPECT_GT(s.longitude, 155.0f);
  EXPECT_FALSE(s.southern);
  r.lonLetter = "X", r.latLetter = "Z";  // letters are not validated: east and north
  s = takeOverSite(r, settings);
  EXPECT_GT(s.longitude, 155.0f);
  EXPECT_FALSE(s.southern);
}

}  // namespace
}  // namespace kov
