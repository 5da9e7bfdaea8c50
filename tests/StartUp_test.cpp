#include <gtest/gtest.h>

#include "fixtures/control/ProgramRun.h"

namespace kov::test {
namespace {

// A display that can show colour mode 3 only for its first few requests.
class FlakyColourFrontEnd : public ScriptedFrontEnd {
 public:
  bool hasColourMode3() const override { return ++queries <= yesAnswers; }
  mutable int queries = 0;
  int yesAnswers = 1000;
};

struct FallbackCase {
  const char* name;
  const char* commandLine;
  int yesAnswers;
  bool colour;      // the colour set-up is the one that stays
  int minQueries;   // requests for colour mode 3 made
};

TEST(StartUp, ScreenSetUpFallsBackToMonochromeFromItsFirstStep) {
  const FallbackCase cases[] = {
      {"colour display", "", 1000, true, 1},
      {"no colour mode 3", "", 0, false, 1},
      {"colour set-up fails after the request", "", 1, false, 2},
      {"-d still requests colour mode 3 first", "-d", 1000, false, 1},
      {"-d without colour mode 3", "-d", 0, false, 1},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun r;
    FlakyColourFrontEnd display;
    display.clock = &r.sp.clock;
    display.yesAnswers = c.yesAnswers;
    display.refreshLimit = 2;
    r.sp.console.setFrontEnd(&display);
    r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
    EXPECT_EQ(r.run(c.commandLine), -1);  // start-up went on into the cycle
    EXPECT_GE(display.queries, c.minQueries);
    EXPECT_EQ(display.opens, 1);
    const Program& p = *r.program;
    if (c.colour) {
      EXPECT_EQ(p.screen.colours[2], 2);
      EXPECT_EQ(p.screen.scheme.colourMode, 3);
      EXPECT_EQ(r.sp.console.graphics().colourMode, 3);
    } else {
      EXPECT_EQ(p.screen.colours[2], 7);
      EXPECT_EQ(p.screen.colours[11], 15);
      EXPECT_EQ(p.screen.scheme.colourMode, 0);
      EXPECT_EQ(r.sp.console.graphics().colourMode, 0);
    }
    EXPECT_EQ(r.dailyRuns.size(), 1u);
  }
}

TEST(StartUp, OnlyTheDefaultSiteSkipsTheSelectionScreen) {
  ProgramRun r;
  r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
  std::size_t dailyRunsAtFirstKeyRead = 99;
  r.sp.frontEnd.onRefresh = [&](Console&, long n) {
    if (n == 1) dailyRunsAtFirstKeyRead = r.dailyRuns.size();
  };
  r.sp.frontEnd.refreshLimit = 1;
  EXPECT_EQ(r.run(), -1);
  const Program& p = *r.program;
  EXPECT_EQ(p.setUp.sites.usingDefault, 1);
  EXPECT_EQ(p.setUp.sites.selected, 0);
  EXPECT_EQ(p.values.site.name, p.setUp.sites.sites[0].name);
  // No key was read before the cycle: there was no selection screen waiting for one.
  EXPECT_EQ(dailyRunsAtFirstKeyRead, 1u);
}

const char kTwoSites[] = "Alpha,139.5414E,35.6764N,58,+09.00\r\nBeta,77.0000W,38.9000N,10,-05.00\r\n";

TEST(StartUp, SeveralSitesShowTheSelectionScreenFirst) {
  {
    ProgramRun r;
    r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
    r.sp.files.add("japan.obs", kTwoSites);
    std::size_t dailyRunsAtFirstKeyRead = 99;
    r.sp.frontEnd.onRefresh = [&](Console& console, long n) {
      if (n == 1) dailyRunsAtFirstKeyRead = r.dailyRuns.size();
      if (n == 2) tapKey(console, scan::ret);
    };
    r.sp.frontEnd.refreshLimit = 20;
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(dailyRunsAtFirstKeyRead, 0u);
    EXPECT_EQ(r.program->setUp.sites.usingDefault, 0);
    EXPECT_EQ(r.program->values.site.name,
              r.program->setUp.sites.sites.at(static_cast<std::size_t>(r.program->setUp.sites.selected)).name);
    EXPECT_EQ(r.dailyRuns.size(), 1u);
  }
  {
    // ESC on the selection screen ends the program before any daily computation.
    ProgramRun r;
    r.sp.files.add("japan.obs", kTwoSites);
    r.sp.frontEnd.onRefresh = [&](Console& console, long n) {
      if (n == 2) tapKey(console, scan::esc);
    };
    r.sp.frontEnd.refreshLimit = 20;
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.dailyRuns.empty());
  }
}

TEST(StartUp, ReticleGeometryIsBuiltAlsoForNumbersOnly) {
  ProgramRun r;
  r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
  r.sp.frontEnd.refreshLimit = 1;
  EXPECT_EQ(r.run("-n"), -1);
  EXPECT_GT(r.program->screen.geometry.bandOuterRadius, 0.0f);
  EXPECT_EQ(r.program->values.finder.poleRefraction, 0.0f);
}

TEST(StartUp, HardcopyKeyDoesNothingBeforeTheFirstDailyComputation) {
  ProgramRun r;
  r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
  r.sp.console.trapKeyStruck(shiftKey::ctrl, scan::p);
  r.sp.frontEnd.refreshLimit = 3;
  EXPECT_EQ(r.run(), -1);
  EXPECT_EQ(r.sp.printer.jobs, 0);
  EXPECT_TRUE(r.sp.printer.bytes.empty());
}

}  // namespace
}  // namespace kov::test
