// The reticle family on the whole program: the original's picture unchanged by
// --reticle=original, the new reticles' stars where ERFA puts them (mirrored and turned as
// a calibrated finder shows them), a marker that stands out, the dial's values on the
// panels and in the read-outs, and the notice of a star below the horizon.
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "astro/GuideStars.h"
#include "astro/PreciseModel.h"
#include "reticle/FinderMarks.h"
#include "reticle/ReticleKinds.h"
#include "control/LongOptions.h"
#include "control/ReadOut.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

constexpr const char* kSydney = "Sydney,151.21E,33.87S,58,+10.00\r\n";
constexpr const char* kQuito = "Quito,78.4678W,0.1806S,2850,-05.00\r\n";

LongOptions withReticle(const char* name, float rotation = 0, bool mirror = false, bool precise = false) {
  LongOptions o;
  if (name != nullptr) {
    o.reticle = name;
    o.reticleGiven = true;
  }
  o.finderRotationDeg = rotation;
  o.finderRotationGiven = rotation != 0;
  o.finderMirror = mirror;
  o.precise = precise;
  return o;
}

// The program run for a few cycle steps (both pages drawn) with the clock standing still.
void runSteps(ScriptedPlatform& sp, const char* tail, LongOptions o, const char* siteLine = nullptr) {
  if (siteLine != nullptr) {
    sp.files.add("japan.obs", siteLine);
    o.site = "1";
  }
  sp.frontEnd.refreshLimit = 6;
  ASSERT_EQ(runScripted(sp, tail, o), -1);
}

TEST(Reticles, TheOriginalOptionGivesTodaysScreen) {
  struct Case {
    const char* tail;
    const char* site;
  } cases[] = {{"-s3", nullptr}, {"-d -s5", nullptr}, {"", nullptr}, {"-s3 -r", kSydney}, {"-s3", kQuito}};
  for (const Case& c : cases) {
    ScriptedPlatform today, chosen;
    today.files.add("taikisa.dat", "0,33.8\r\n10,5.3\r\n90,0.0\r\n");
    chosen.files = today.files;
    runSteps(today, c.tail, {}, c.site);
    runSteps(chosen, c.tail, withReticle("original"), c.site);
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(today.console.graphics().pages[0], chosen.console.graphics().pages[0]);
    EXPECT_EQ(today.console.graphics().pages[1], chosen.console.graphics().pages[1]);
    EXPECT_EQ(screenText(today.console), screenText(chosen.console));
  }
}

// The place on the dial of a star at its ERFA hour angle and declination, as a finder of
// that calibration shows it (x right, y up, logical units).
void expectedPlace(double hobDeg, double dobDeg, bool southern, float scale, const FinderCalibration& c, double& x,
                   double& y) {
  const double a = (southern ? hobDeg + 180 : 180 - hobDeg) * ERFA_DD2R;  // clockwise from the dial's 0
  double dx = (90 - std::fabs(dobDeg)) * 60 * scale * std::sin(a), dy = (90 - std::fabs(dobDeg)) * 60 * scale * std::cos(a);
  if (c.mirror) dx = -dx;
  const double r = c.rotationDeg * ERFA_DD2R;
  const double tx = dx * std::cos(r) + dy * std::sin(r), ty = dy * std::cos(r) - dx * std::sin(r);
  x = kDialCentreX + tx;
  y = kDialCentreY + ty;
}

void erfaPlace(const CatalogueStar& s, double mjd, double lon, double lat, double height, double& hob, double& dob) {
  const double dec = s.decDeg * ERFA_DD2R;
  double aob, zob, rob, eo, h, d;
  eraAtco13(s.raDeg * ERFA_DD2R, dec, s.pmRaCosDecMasPerYear / 1000 * ERFA_DAS2R / std::cos(dec),
            s.pmDecMasPerYear / 1000 * ERFA_DAS2R, s.parallaxMas / 1000, s.radialVelocityKmPerS, 2400000.5, mjd, 0,
            lon * ERFA_DD2R, lat * ERFA_DD2R, height, 0, 0, 0, 10, 0.5, 0.55, &aob, &zob, &h, &d, &rob, &eo);
  hob = h * ERFA_DR2D;
  dob = d * ERFA_DR2D;
}

// The centre of the pixels of a colour within 4 pixels of a point of page 0 (the star's
// disc; its ring and cross lie further out).
bool centreOf(const Console& console, int colour, double px, double py, double& cx, double& cy) {
  double sx = 0, sy = 0;
  int n = 0;
  const auto x0 = static_cast<int>(std::lround(px)), y0 = static_cast<int>(std::lround(py));
  for (int y = y0 - 4; y <= y0 + 4; ++y)
    for (int x = x0 - 4; x <= x0 + 4; ++x)
      if (x >= 0 && y >= 0 && x < 400 && y < 400 && pixelAt(console, 0, x, y) == colour) sx += x, sy += y, ++n;
  if (n == 0) return false;
  cx = sx / n;
  cy = sy / n;
  return true;
}

constexpr double kPixelsPerUnit = 399.0 / 559.0;

struct PlacementCase {
  const char* reticle;
  const char* site;  // nullptr: the built-in site, 140.25778 E 37.72 N 1580 m, UT + 9
  double lon, lat, height;
  bool precise;
  float rotation;
  bool mirror;
};
const PlacementCase kPlacements[] = {
    {"stars", nullptr, 140.25778, 37.72, 1580, true, 0, false},
    {"stars", nullptr, 140.25778, 37.72, 1580, true, 0, true},
    {"stars", nullptr, 140.25778, 37.72, 1580, true, 90, false},
    {"stars", nullptr, 140.25778, 37.72, 1580, false, 0, false},  // the guide stars: ERFA whatever the model
    {"stars", kSydney, 151.21, -33.87, 58, true, 0, false},
    {"stars", kSydney, 151.21, -33.87, 58, true, 90, true},
    {"clock", nullptr, 140.25778, 37.72, 1580, true, 0, false},
    {"clock", nullptr, 140.25778, 37.72, 1580, true, -30, true},
    {"clock", kSydney, 151.21, -33.87, 58, true, 90, false},
    {"original", nullptr, 140.25778, 37.72, 1580, true, 90, false},  // the original's marker turns too
    {"original", kSydney, 151.21, -33.87, 58, true, 0, true},
};

TEST(Reticles, StarsStandWhereErfaPutsThem) {
  // The scripted clock stands at 2026-12-20 13:00 UT.
  for (const PlacementCase& c : kPlacements) {
    ScriptedPlatform sp;
    runSteps(sp, "-s3", withReticle(c.reticle, c.rotation, c.mirror, c.precise), c.site);
    const bool southern = c.lat < 0;
    const double mjd = 61394 + 13.0 / 24.0;
    const bool stars = std::string(c.reticle) == "stars", original = std::string(c.reticle) == "original";
    const float scale = stars      ? starsUnitsPerArcmin(southern)
                        : original ? (southern ? 3.68f : 3.75f)  // the original's reticle units per arcminute
                                   : clockUnitsPerArcmin(southern);
    const FinderCalibration calibration{c.rotation, c.mirror};
    std::vector<std::pair<const CatalogueStar*, bool>> placed;  // the star, and whether it is the reference
    if (c.precise) placed.push_back({&kCatalogueStars[southern ? 1 : 0], true});
    if (stars)
      for (const GuideStar& g : guideStars(southern)) placed.push_back({&g.place, false});
    ASSERT_FALSE(placed.empty());
    for (const auto& [star, reference] : placed) {
      double hob, dob, x, y, cx, cy;
      erfaPlace(*star, mjd, c.lon, c.lat, c.height, hob, dob);
      expectedPlace(hob, dob, southern, scale, calibration, x, y);
      const double px = (x + 80) * kPixelsPerUnit, py = (479 - y) * kPixelsPerUnit;
      SCOPED_TRACE(testing::Message() << c.reticle << " " << (c.site ? "south" : "north") << " rot " << c.rotation
                                      << " mirror " << c.mirror << " star at " << px << "," << py);
      ASSERT_TRUE(centreOf(sp.console, 6, px, py, cx, cy));
      EXPECT_LT(std::hypot(cx - px, cy - py), 1.0);
      if (reference && !original && c.rotation == 0 && !c.mirror) {
        // The ring and the cross around the marker, in the star's colour, which no ring uses.
        const double arm = (std::max(1.2 * 3, 1.5) + 5 + 8) * kPixelsPerUnit * 0.70710678;  // on the diagonals
        for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
          EXPECT_EQ(pixelAt(sp.console, 0, static_cast<int>(std::lround(px + dx * arm)),
                            static_cast<int>(std::lround(py + dy * arm))),
                    6);
      }
    }
  }
}

// Each star's name stands beside its own dot, however the dots turn: nearer its own dot
// than any other star's, on both hemispheres, mirrored and turned.
TEST(Reticles, StarNamesStandBesideTheirOwnDots) {
  for (const PlacementCase& c : kPlacements) {
    if (std::string(c.reticle) != "stars") continue;
    ScriptedPlatform sp;
    runSteps(sp, "-s3", withReticle(c.reticle, c.rotation, c.mirror, c.precise), c.site);
    const bool southern = c.lat < 0;
    const double mjd = 61394 + 13.0 / 24.0;
    const FinderCalibration calibration{c.rotation, c.mirror};
    std::vector<std::pair<std::string, std::pair<double, double>>> dots;  // name, pixel
    for (const GuideStar& g : guideStars(southern)) {
      double hob, dob, x, y;
      erfaPlace(g.place, mjd, c.lon, c.lat, c.height, hob, dob);
      expectedPlace(hob, dob, southern, starsUnitsPerArcmin(southern), calibration, x, y);
      dots.push_back({g.label, {(x + 80) * kPixelsPerUnit, (479 - y) * kPixelsPerUnit}});
    }
    SCOPED_TRACE(testing::Message() << (c.site ? "south" : "north") << " rot " << c.rotation << " mirror " << c.mirror);
    for (const auto& [name, dot] : dots) {
      // The cells that carry the name, over the reticle's 50 columns.
      const auto width = static_cast<int>(shiftJisBytes(name).size());
      int found = 0;
      double nx = 0, ny = 0;
      for (int row = 1; row <= 25; ++row)
        for (int column = 1; column + width - 1 <= 50; ++column)
          if (textAt(sp.console, row, column, width) == name) {
            ++found;
            nx = (column - 1 + width / 2.0) * 8, ny = (row - 0.5) * 16;
          }
      ASSERT_EQ(found, 1) << name;
      const double own = std::hypot(nx - dot.first, ny - dot.second);
      EXPECT_LT(own, 24.0) << name;
      for (const auto& [other, otherDot] : dots)
        if (other != name) EXPECT_LT(own, std::hypot(nx - otherDot.first, ny - otherDot.second)) << name << " " << other;
    }
  }
}

// In the monochrome set-up the cross around the marker is in the star's colour (white),
// where the disc is black.
TEST(Reticles, MonochromeMarkerCarriesItsCross) {
  ScriptedPlatform sp;
  runSteps(sp, "-d -s3", withReticle("clock", 0, false, true));
  double hob, dob, x, y;
  erfaPlace(kCatalogueStars[0], 61394 + 13.0 / 24.0, 140.25778, 37.72, 1580, hob, dob);
  expectedPlace(hob, dob, false, clockUnitsPerArcmin(false), {}, x, y);
  const double px = (x + 80) * kPixelsPerUnit, py = (479 - y) * kPixelsPerUnit;
  const double arm = (3.6 + 5 + 8) * kPixelsPerUnit * 0.70710678;
  for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
    EXPECT_EQ(pixelAt(sp.console, 0, static_cast<int>(std::lround(px + dx * arm)), static_cast<int>(std::lround(py + dy * arm))),
              3);
}

std::map<std::string, std::string> readOutLines(const char* siteLine, LongOptions o) {
  ScriptedPlatform sp;
  sp.files.add("japan.obs", siteLine);
  sp.console.setFrontEnd(nullptr);
  o.once = true;
  o.site = "1";
  o.at = TimeRequest{CivilTime{2026, 12, 20, 22, 0, 0}, false};
  std::map<std::string, std::string> values;
  std::istringstream in(runReadOut(sp.platform, "", o).values);
  for (std::string l; std::getline(in, l);) values[l.substr(0, l.find(": "))] = l.substr(l.find(": ") + 2);
  return values;
}

TEST(Reticles, PanelsAndReadOutsShowTheDialOnlyWhenAsked) {
  constexpr const char* kSite = "Home,140.25778E,37.72N,1580,+09.00\r\n";
  // Without a finder option: the read-out and the panels as they were.
  EXPECT_EQ(readOutLines(kSite, {}).count("clockPosition"), 0u);
  const auto v = readOutLines(kSite, withReticle("original"));
  EXPECT_EQ(v.at("clockPosition"), "5:21");
  EXPECT_NEAR(std::stod(v.at("clockAngleDeg")), 160.28, 0.01);
  EXPECT_EQ(v.at("nextUpperTransit"), "2026-12-21T20:37:24+09:00");
  EXPECT_EQ(v.at("nextLowerTransit"), "2026-12-21T08:39:22+09:00");
  EXPECT_NEAR(std::stod(v.at("minutesToUpperTransit")), 22 * 60 + 37.4, 0.1);

  struct Case {
    const char* tail;
    LongOptions options;
    bool shown;
    int clockRow, column;
  } cases[] = {
      {"-s3", {}, false, 1, 1},
      {"-s3", withReticle("original"), false, 1, 1},  // today's screen
      {"-s3", withReticle("original", 0, true), true, 1, 1},
      {"-s3", withReticle("clock"), true, 1, 1},
      {"-s3", withReticle("stars"), true, 1, 1},
      {"-n", {}, false, 23, 10},
      {"-n", withReticle("original"), true, 23, 10},
  };
  for (const Case& c : cases) {
    ScriptedPlatform sp;
    runSteps(sp, c.tail, c.options, kSite);
    const std::string clock = textAt(sp.console, c.clockRow, c.column, 30);
    const std::string transits = textAt(sp.console, 24, c.column, 50);
    SCOPED_TRACE(std::string(c.tail) + " [" + clock + "] [" + transits + "]");
    if (!c.shown) {
      EXPECT_EQ(transits.find_first_not_of(' '), std::string::npos);
      EXPECT_EQ(clock.find("時計位置"), std::string::npos);
      continue;
    }
    const std::string angle = c.options.finderMirror ? "199.7" : "160.3";
    EXPECT_NE(clock.find("時計位置"), std::string::npos);
    EXPECT_NE(clock.find(c.options.finderMirror ? "6:39" : "5:21"), std::string::npos);
    EXPECT_NE(clock.find(angle), std::string::npos);
    EXPECT_NE(transits.find("上方通過 20:37 あと22:37"), std::string::npos);
    EXPECT_NE(transits.find("下方通過 08:39 あと10:39"), std::string::npos);
  }
}

TEST(Reticles, StarBelowTheHorizonIsNoticedOnEveryReticle) {
  for (const char* reticle : {static_cast<const char*>(nullptr), "original", "clock", "stars"}) {
    ScriptedPlatform quito, home;
    quito.clock.setZone(-300, 2026, 12, 21, 3, 47, 0);  // sigma Octantis at -0 58'
    runSteps(quito, "-s3", withReticle(reticle), kQuito);
    runSteps(home, "-s3", withReticle(reticle), "Home,140.25778E,37.72N,1580,+09.00\r\n");
    SCOPED_TRACE(reticle == nullptr ? "no option" : reticle);
    EXPECT_EQ(textAt(quito.console, 25, 13, 30), "地平線の下: 極望では見えません");
    EXPECT_EQ(textAt(home.console, 25, 13, 30).find_first_not_of(' '), std::string::npos);
  }
}

TEST(Reticles, EnglishDialTextsTakeTheSameCells) {
  LongOptions o = withReticle("clock");
  o.lang = Language::english;
  ScriptedPlatform sp, quito;
  quito.clock.setZone(-300, 2026, 12, 21, 3, 47, 0);
  runSteps(sp, "-s3", o);
  runSteps(quito, "-s3", o, kQuito);
  EXPECT_EQ(textAt(sp.console, 1, 1, 30), "Clock at  5:21  (160.3ﾟ)      ");
  EXPECT_EQ(textAt(sp.console, 24, 1, 49), "Upper at 20:37  in 22:37 Lower at 08:39  in 10:39");
  EXPECT_EQ(textAt(quito.console, 25, 13, 30), "Below the horizon: not in view");
}

TEST(Reticles, BadFinderOptionsAreRefused) {
  for (const char* arg : {"--reticle=round", "--reticle", "--reticle=", "--finder-rotation=abc", "--finder-rotation=400",
                          "--finder-rotation=nan", "--finder-rotation=", "--finder-mirror=yes"}) {
    std::vector<std::string> args{arg};
    EXPECT_THROW(takeLongOptions(args), LongOptionError) << arg;
  }
  std::vector<std::string> args{"--reticle=stars", "--finder-rotation=-12.5", "--finder-mirror", "-s3"};
  const LongOptions o = takeLongOptions(args);
  EXPECT_EQ(o.reticle, "stars");
  EXPECT_FLOAT_EQ(o.finderRotationDeg, -12.5f);
  EXPECT_TRUE(o.finderMirror);
  EXPECT_EQ(args, std::vector<std::string>{"-s3"});
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

// The next transits are read on the clock as it will be at the transit: across a change
// of clocks the offset of that instant, written in the ISO text.
std::map<std::string, std::string> readOutOf(std::vector<std::string> args) {
  args.insert(args.begin(), "kov");
  LongOptions o = takeLongOptions(args);
  ScriptedPlatform sp;
  sp.console.setFrontEnd(nullptr);
  std::map<std::string, std::string> values;
  std::istringstream in(runReadOut(sp.platform, "", o).values);
  for (std::string l; std::getline(in, l);) values[l.substr(0, l.find(": "))] = l.substr(l.find(": ") + 2);
  return values;
}

TEST(Reticles, TransitsAcrossAChangeOfClocksAreReadWithTheOffsetThen) {
  // London: clocks go forward at 01:00 UT on 29 March 2026.
  const auto london = readOutOf({"--site=51.4769N,0.0015W,46", "--zone=Europe/London", "--at=2026-03-29 00:30",
                                 "--once", "--reticle=clock", "--precise"});
  EXPECT_EQ(london.at("zoneTime"), "2026-03-29T00:30:00+00:00");
  EXPECT_EQ(london.at("nextUpperTransit"), "2026-03-29T15:36:19+01:00");
  EXPECT_EQ(london.at("nextLowerTransit").substr(19), "+01:00");
  // Santiago: clocks go forward at 04:00 UT on 6 September 2026 (00:00 becomes 01:00). Six
  // seconds apart on either side of the change, the same transit at the same zone time.
  const std::vector<std::string> santiago = {"--site=33.45S,70.67W,570", "--zone=America/Santiago", "--once",
                                             "--reticle=clock"};
  auto before = santiago, after = santiago;
  before.push_back("--at=2026-09-05 23:59:57");
  after.push_back("--at=2026-09-06 01:00:03");
  const auto b = readOutOf(before), a = readOutOf(after);
  EXPECT_EQ(b.at("zoneTime"), "2026-09-05T23:59:57-04:00");
  EXPECT_EQ(a.at("zoneTime"), "2026-09-06T01:00:03-03:00");
  EXPECT_EQ(b.at("nextUpperTransit"), a.at("nextUpperTransit"));
  EXPECT_EQ(b.at("nextUpperTransit").substr(19), "-03:00");
  EXPECT_NEAR(std::stod(b.at("minutesToUpperTransit")) - std::stod(a.at("minutesToUpperTransit")), 0.1, 0.01);
}

}  // namespace
}  // namespace kov::test
