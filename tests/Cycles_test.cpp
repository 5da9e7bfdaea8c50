#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include "astro/TimeScales.h"
#include "fixtures/control/ProgramRun.h"

namespace kov::test {
namespace {

constexpr long kStepsPerDay = 86400 / 30;

// --- the day change ---------------------------------------------------------------

TEST(Cycles, DayChangeFollowsTheUtDateOfTheLatestDailyComputation) {
  ScriptedPlatform sp;
  Program p;
  p.values.site.utOffsetMinutes = kJst;
  sp.clock.setZone(kJst, 2016, 12, 20, 8, 59, 59);  // 23:59:59 UT on the 19th
  dailyComputation(p, sp.platform);
  EXPECT_FALSE(checkDayChange(p, sp.platform));
  sp.clock.advance(1);  // 09:00 zone time, 00:00 UT: a new UT date
  EXPECT_TRUE(checkDayChange(p, sp.platform));
  dailyComputation(p, sp.platform);
  EXPECT_FALSE(checkDayChange(p, sp.platform));
  sp.clock.setZone(kJst, 2016, 12, 21, 0, 0, 0);  // the zone date alone changes
  EXPECT_FALSE(checkDayChange(p, sp.platform));
}

struct OffsetCase {
  std::int32_t offsetMinutes;
  int changeHour, changeMinute;  // zone time of 00:00 UT
};
const OffsetCase kOffsets[] = {{9 * 60, 9, 0}, {0, 0, 0}, {-5 * 60, 19, 0}, {5 * 60 + 30, 5, 30}};

TEST(Cycles, OneDailyComputationPerUtDayOverTwoSimulatedDays) {
  for (const OffsetCase& c : kOffsets) {
    SCOPED_TRACE(c.offsetMinutes);
    ProgramRun r;
    r.utOffsetMinutes = c.offsetMinutes;
    r.sp.clock.set(2016, 12, 30, 12, 0, 0);  // UT
    r.sp.frontEnd.secondsPerRefresh = 30;
    r.sp.frontEnd.refreshLimit = 2 * kStepsPerDay;
    EXPECT_EQ(r.run(), -1);
    ASSERT_EQ(r.dailyRuns.size(), 3u);  // start-up and two UT days
    for (std::size_t i = 1; i < r.dailyRuns.size(); ++i) {
      const ZoneTime& d = r.dailyRuns[i];
      EXPECT_EQ(d.hour, c.changeHour);
      EXPECT_EQ(d.minute, c.changeMinute);  // at the first step of the UT day
      EXPECT_EQ(d.second, 0);
      EXPECT_EQ(d.utDay, r.dailyRuns[0].utDay + static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(r.program->values.time.mjd, mjdOfDate(2017, 1, 1));  // the MJD of the UT date
  }
}

TEST(Cycles, StartedJustAfterUtMidnightNothingIsRecomputed) {
  for (const OffsetCase& c : kOffsets) {
    SCOPED_TRACE(c.offsetMinutes);
    ProgramRun r;
    r.utOffsetMinutes = c.offsetMinutes;
    r.sp.clock.set(2016, 12, 30, 0, 15, 0);
    r.sp.frontEnd.secondsPerRefresh = 30;
    r.sp.frontEnd.refreshLimit = 3 * 120;  // three hours
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.dailyRuns.size(), 1u);
  }
}

// --- the cycles ---------------------------------------------------------------------

using Pages = std::pair<int, int>;  // drawing, display

std::vector<Pages> pagesAtEachKeyRead(ProgramRun& r, long steps, const char* commandLine) {
  std::vector<Pages> pages;
  r.sp.frontEnd.onRefresh = [&](Console& console, long) {
    pages.emplace_back(console.graphics().drawingPage, console.graphics().displayPage);
  };
  r.sp.frontEnd.refreshLimit = steps;
  EXPECT_EQ(r.run(commandLine), -1);
  return pages;
}

TEST(Cycles, GraphicCycleDrawsOnTheHiddenPageAndShowsItNext) {
  ProgramRun r;
  r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
  const std::vector<Pages> pages = pagesAtEachKeyRead(r, 6, "");
  EXPECT_EQ(pages, (std::vector<Pages>{{0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}}));
}

TEST(Cycles, GraphicCycleStartsAfreshAfterTheDailyComputation) {
  ProgramRun r;
  r.utOffsetMinutes = 0;
  r.sp.clock.set(2016, 6, 1, 23, 58, 30);
  r.sp.frontEnd.secondsPerRefresh = 30;
  const std::vector<Pages> pages = pagesAtEachKeyRead(r, 5, "");
  // The fourth step, on page 1, meets midnight: the cycle begins again on page 0.
  EXPECT_EQ(pages, (std::vector<Pages>{{0, 1}, {1, 0}, {0, 1}, {0, 1}, {1, 0}}));
  EXPECT_EQ(r.dailyRuns.size(), 2u);
}

TEST(Cycles, NumbersOnlyCycleNeitherSelectsPagesNorDraws) {
  ProgramRun r;
  r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
  std::vector<std::uint64_t> generations;
  std::vector<Pages> pages;
  r.sp.frontEnd.onRefresh = [&](Console& console, long) {
    generations.push_back(console.graphics().generation);
    pages.emplace_back(console.graphics().drawingPage, console.graphics().displayPage);
  };
  r.sp.frontEnd.refreshLimit = 6;
  EXPECT_EQ(r.run("-n"), -1);
  ASSERT_EQ(generations.size(), 6u);
  EXPECT_EQ(generations.front(), generations.back());
  EXPECT_EQ(pages, std::vector<Pages>(6, pages.front()));
  EXPECT_EQ(r.dailyRuns.size(), 1u);
}

// --- keys and the end -----------------------------------------------------------------

TEST(Cycles, EscOrQHeldEndsAtTheEndOfTheStep) {
  for (const bool numbersOnly : {false, true}) {
    for (const std::uint8_t key : {scan::esc, scan::q}) {
      SCOPED_TRACE(testing::Message() << "key " << int(key) << (numbersOnly ? " numbers only" : " graphic"));
      ProgramRun r;
      r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
      r.sp.frontEnd.onRefresh = [&](Console& console, long n) {
        if (n != 4) return;
        // Leave something on both pages and on the text screen for the end to clear.
        for (int page = 0; page <= 1; ++page) {
          console.gfxSelectPages(page, 1 - page);
          console.gfxLine(10, 10, 300, 300, 7);
        }
        console.setCursor(25, 70);
        console.writeText("left over");
        console.keyEvent(key, true);
      };
      EXPECT_EQ(r.run(numbersOnly ? "-n" : ""), 0);
      EXPECT_EQ(r.sp.frontEnd.refreshes, 4);  // no further step
      EXPECT_EQ(r.sp.console.transcript(), (std::vector<std::string>{" KOV.EXE  ver. 1.41", ""}));
      const std::vector<std::string> rows = textRows(r.sp.console);
      EXPECT_EQ(rows[0], " KOV.EXE  ver. 1.41" + std::string(61, ' '));
      for (std::size_t row = 1; row < rows.size(); ++row) EXPECT_EQ(rows[row], std::string(80, ' ')) << row;
      for (int page = 0; page <= 1; ++page) {
        const GfxPage& pixels = r.sp.console.graphics().pages[static_cast<std::size_t>(page)];
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(pixels.size())) << "page " << page;
      }
      EXPECT_EQ(r.sp.console.graphics().drawingPage, 0);
      EXPECT_EQ(r.sp.console.graphics().displayPage, 1);
    }
  }
}

TEST(Cycles, OtherKeysAndReleasesAreIgnored) {
  struct {
    std::uint8_t code;
    bool pressed;
  } keys[] = {
      {scan::esc, false}, {scan::q, false}, {scan::ret, true}, {scan::p, true},
      {scan::up, true},   {0x01, true},     {0x7F, true},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << "code " << int(k.code) << (k.pressed ? " pressed" : " released"));
    ProgramRun r;
    r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
    r.sp.frontEnd.onRefresh = [&](Console& console, long n) {
      if (n == 2) console.keyEvent(k.code, k.pressed);
    };
    r.sp.frontEnd.refreshLimit = 5;
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.program->screen.keyCode, k.pressed ? k.code : (k.code | scan::release));
  }
}

TEST(Cycles, EachStepDiscardsOneTypedCharacter) {
  ProgramRun r;
  r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
  std::vector<std::size_t> waiting;
  r.sp.frontEnd.onRefresh = [&](Console& console, long n) {
    if (n == 1)
      for (std::uint8_t c : std::string("typed")) console.typed(c);
    waiting.push_back(console.keyboard().typeAhead.size());
  };
  r.sp.frontEnd.refreshLimit = 8;
  EXPECT_EQ(r.run(), -1);
  EXPECT_EQ(waiting, (std::vector<std::size_t>{5, 4, 3, 2, 1, 0, 0, 0}));
}

TEST(Cycles, EachStepReadsTheClockOnce) {
  // One reading per step: the day check and the values come from the same instant, so a
  // step at UT midnight cannot join the new day's time to the old day's sidereal time.
  for (bool numbersOnly : {false, true}) {
    SCOPED_TRACE(numbersOnly);
    ScriptedPlatform sp;
    Program p;
    p.setUp.settings.numbersOnly = numbersOnly;
    p.values.site.utOffsetMinutes = kJst;
    sp.clock.setZone(kJst, 2016, 12, 20, 8, 59, 59, 99);  // 23:59:59.99 UT
    dailyComputation(p, sp.platform);
    const int before = sp.clock.reads();
    EXPECT_TRUE(numbersOnly ? numbersOnlyCycleStep(p, sp.platform) : graphicCycleStep(p, sp.platform));
    EXPECT_EQ(sp.clock.reads() - before, 1);
  }
}

TEST(Cycles, TheNumbersOnlyDateTurnsAtTheSitesMidnightAndTheMjdAtUtMidnight) {
  ScriptedPlatform sp;
  Program p;
  p.setUp.settings.numbersOnly = true;
  p.values.site.utOffsetMinutes = kJst;
  sp.clock.setZone(kJst, 2016, 12, 20, 23, 59, 59);
  dailyComputation(p, sp.platform);
  EXPECT_EQ(textAt(sp.console, 6, 56, 14), "2016 / 12 / 20");
  const std::string mjd = textAt(sp.console, 16, 20, 6);
  sp.clock.advance(1);  // the site's midnight, 15:00 UT: no daily computation
  EXPECT_TRUE(numbersOnlyCycleStep(p, sp.platform));
  EXPECT_EQ(textAt(sp.console, 6, 56, 14), "2016 / 12 / 21");
  EXPECT_EQ(textAt(sp.console, 16, 20, 6), mjd);
  EXPECT_EQ(p.values.time.mjd, mjdOfDate(2016, 12, 20));
}

TEST(Cycles, HardcopyKeyPrintsDuringTheCycleAndTheCycleGoesOn) {
  struct {
    std::uint8_t shiftState;
    bool prints;
  } cases[] = {{shiftKey::ctrl, true}, {shiftKey::ctrl | shiftKey::shift, false}, {shiftKey::ctrl | shiftKey::caps, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.shiftState));
    ProgramRun r;
    r.sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
    r.sp.frontEnd.onRefresh = [&](Console& console, long n) {
      if (n == 2) console.trapKeyStruck(c.shiftState, scan::p);
    };
    r.sp.frontEnd.refreshLimit = 4;
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.sp.frontEnd.refreshes, 5);  // the limit was reached: the steps went on
    EXPECT_EQ(!r.sp.printer.bytes.empty(), c.prints);
  }
}

}  // namespace
}  // namespace kov::test
