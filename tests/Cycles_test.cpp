#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "fixtures/control/ProgramRun.h"

namespace kov::test {
namespace {

constexpr long kStepsPerDay = 86400 / 30;

// --- the day change ---------------------------------------------------------------

TEST(Cycles, DayChangeIsReArmedByTheDateAndFiredInTheUtMidnightHour) {
  struct {
    const char* name;
    float lastDay;
    std::int16_t utMidnightHour, flag;
    int clockDay, clockHour;
    bool recompute;
    std::int16_t flagAfter;
  } cases[] = {
      {"first pass through the hour", 20, 9, 0, 20, 9, true, 1},
      {"already done in this UT day", 20, 9, 1, 20, 9, false, 1},
      {"local midnight re-arms only", 20, 9, 1, 21, 0, false, 0},
      {"new date in the hour", 20, 9, 1, 21, 9, true, 1},
      {"armed, not yet the hour", 20, 9, 0, 20, 8, false, 0},
      {"UT offset 0: date and hour change together", 20, 0, 1, 21, 0, true, 1},
      {"western site after its UT midnight", 20, 19, 1, 20, 20, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPlatform sp;
    Program p;
    p.time.day = c.lastDay;
    p.time.utMidnightHour = c.utMidnightHour;
    p.time.dayRecomputed = c.flag;
    sp.clock.set(2016, 12, c.clockDay, c.clockHour, 30, 0);
    EXPECT_EQ(checkDayChange(p, sp.platform), c.recompute);
    EXPECT_EQ(p.time.dayRecomputed, c.flagAfter);
  }
}

TEST(Cycles, DailyComputationKeepsTheDayChangeFlag) {
  ScriptedPlatform sp;
  Program p;
  sp.clock.set(2016, 12, 20, 9, 10, 0);
  p.site.utOffset = 9;
  p.time.dayRecomputed = 1;
  dailyComputation(p, sp.platform);
  EXPECT_EQ(p.time.dayRecomputed, 1);
  EXPECT_EQ(p.time.day, 20);
  EXPECT_FALSE(checkDayChange(p, sp.platform));
}

struct OffsetCase {
  std::int16_t utOffset;
  int utMidnightHour;
};
const OffsetCase kOffsets[] = {{9, 9}, {0, 0}, {-5, 19}};

TEST(Cycles, OneDailyComputationPerUtDayInTheUtMidnightHour) {
  for (const OffsetCase& c : kOffsets) {
    SCOPED_TRACE(c.utOffset);
    ProgramRun r;
    r.utOffset = c.utOffset;
    r.sp.clock.set(2016, 12, 30, 12, 0, 0);
    r.sp.frontEnd.secondsPerRefresh = 30;
    r.sp.frontEnd.refreshLimit = 3 * kStepsPerDay;
    EXPECT_EQ(r.run(), -1);
    ASSERT_EQ(r.dailyRuns.size(), 4u);  // start-up and three UT days
    for (std::size_t i = 1; i < r.dailyRuns.size(); ++i) {
      const ClockReading& d = r.dailyRuns[i];
      EXPECT_EQ(d.hour, c.utMidnightHour);
      EXPECT_EQ(d.minute, 0);  // at the first step of the hour
      EXPECT_EQ(d.second, 0);
    }
    // Three different dates: never twice in one UT day.
    const int firstDay = c.utOffset < 0 ? 30 : 31;
    EXPECT_EQ(r.dailyRuns[1].day, firstDay);
    EXPECT_EQ(r.dailyRuns[3].day, firstDay == 30 ? 1 : 2);
    EXPECT_EQ(r.program->time.utMidnightHour, c.utMidnightHour);
  }
}

TEST(Cycles, StartedInTheUtMidnightHourTheFirstStepRecomputesOnce) {
  for (const OffsetCase& c : kOffsets) {
    SCOPED_TRACE(c.utOffset);
    ProgramRun r;
    r.utOffset = c.utOffset;
    r.sp.clock.set(2016, 12, 30, c.utMidnightHour, 15, 0);
    r.sp.frontEnd.secondsPerRefresh = 30;
    r.sp.frontEnd.refreshLimit = 3 * 120;  // three hours
    long refreshesAtSecondRun = -1;
    r.program->dailyComputationDone = [&](const Program&, const ClockReading& now) {
      r.dailyRuns.push_back(now);
      if (r.dailyRuns.size() == 2) refreshesAtSecondRun = r.sp.frontEnd.refreshes;
    };
    EXPECT_EQ(r.run(), -1);
    ASSERT_EQ(r.dailyRuns.size(), 2u);
    EXPECT_EQ(refreshesAtSecondRun, 0);  // in the first step, before its key poll
    EXPECT_EQ(r.dailyRuns[1].hour, c.utMidnightHour);
    EXPECT_EQ(r.dailyRuns[1].minute, 15);
  }
}

TEST(Cycles, LocalDateChangeAloneRecomputesNothing) {
  ProgramRun r;
  r.utOffset = 9;
  r.sp.clock.set(2016, 12, 30, 22, 0, 0);
  r.sp.frontEnd.secondsPerRefresh = 30;
  float dayShownAt0859 = 0;
  r.sp.frontEnd.onRefresh = [&](Console&, long) {
    const ClockReading now = r.sp.clock.read();
    if (now.day == 31 && now.hour == 8 && now.minute == 59) dayShownAt0859 = r.program->time.day;
  };
  r.sp.frontEnd.refreshLimit = 12 * 120;  // until 10:00
  EXPECT_EQ(r.run(), -1);
  EXPECT_EQ(dayShownAt0859, 30);
  ASSERT_EQ(r.dailyRuns.size(), 2u);
  EXPECT_EQ(r.dailyRuns[1].day, 31);
  EXPECT_EQ(r.dailyRuns[1].hour, 9);
  EXPECT_EQ(r.dailyRuns[1].minute, 0);
  EXPECT_EQ(r.program->time.day, 31);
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
  r.sp.clock.set(2016, 6, 1, 12, 0, 0);
  const std::vector<Pages> pages = pagesAtEachKeyRead(r, 6, "");
  EXPECT_EQ(pages, (std::vector<Pages>{{0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}}));
}

TEST(Cycles, GraphicCycleStartsAfreshAfterTheDailyComputation) {
  ProgramRun r;
  r.utOffset = 0;
  r.sp.clock.set(2016, 6, 1, 23, 58, 30);
  r.sp.frontEnd.secondsPerRefresh = 30;
  const std::vector<Pages> pages = pagesAtEachKeyRead(r, 5, "");
  // The fourth step, on page 1, meets midnight: the cycle begins again on page 0.
  EXPECT_EQ(pages, (std::vector<Pages>{{0, 1}, {1, 0}, {0, 1}, {0, 1}, {1, 0}}));
  EXPECT_EQ(r.dailyRuns.size(), 2u);
}

TEST(Cycles, NumbersOnlyCycleNeitherSelectsPagesNorDraws) {
  ProgramRun r;
  r.sp.clock.set(2016, 6, 1, 12, 0, 0);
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
      r.sp.clock.set(2016, 6, 1, 12, 0, 0);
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
    r.sp.clock.set(2016, 6, 1, 12, 0, 0);
    r.sp.frontEnd.onRefresh = [&](Console& console, long n) {
      if (n == 2) console.keyEvent(k.code, k.pressed);
    };
    r.sp.frontEnd.refreshLimit = 5;
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.program->keyCode, k.pressed ? k.code : (k.code | scan::release));
  }
}

TEST(Cycles, EachStepDiscardsOneTypedCharacter) {
  ProgramRun r;
  r.sp.clock.set(2016, 6, 1, 12, 0, 0);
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

TEST(Cycles, HardcopyKeyPrintsDuringTheCycleAndTheCycleGoesOn) {
  struct {
    std::uint8_t shiftState;
    bool prints;
  } cases[] = {{shiftKey::ctrl, true}, {shiftKey::ctrl | shiftKey::shift, false}, {shiftKey::ctrl | shiftKey::caps, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.shiftState));
    ProgramRun r;
    r.sp.clock.set(2016, 6, 1, 12, 0, 0);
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
