// Days of cycling: what the screen shows after each day change, and what the run keeps.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include "fixtures/control/ProgramRun.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

namespace kov::test {
namespace {

struct Screen {
  TextCell cells[kTextRows][kTextColumns];
  std::array<GfxPage, 2> pages{};
  int displayPage = 0;

  void take(const Console& console) {
    std::copy(&console.text().cells[0][0], &console.text().cells[0][0] + kTextRows * kTextColumns, &cells[0][0]);
    pages = console.graphics().pages;
    displayPage = console.graphics().displayPage;
  }
};

// Cells and pixels that differ, listed for the first few of each.
std::string differences(const Screen& a, const Screen& b) {
  std::string out;
  int cells = 0;
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c)
      if (!(a.cells[r][c] == b.cells[r][c]) && ++cells <= 5)
        out += "cell " + std::to_string(r + 1) + "," + std::to_string(c + 1) + "\n";
  for (std::size_t p = 0; p < 2; ++p) {
    long pixels = 0;
    for (std::size_t i = 0; i < a.pages[p].size(); ++i)
      if (a.pages[p][i] != b.pages[p][i] && ++pixels <= 3)
        out += "page " + std::to_string(p) + " pixel " + std::to_string(i % kGfxWidth) + "," +
               std::to_string(i / kGfxWidth) + "\n";
    if (pixels > 0) out += "page " + std::to_string(p) + ": " + std::to_string(pixels) + " pixels differ\n";
  }
  if (cells > 0) out += std::to_string(cells) + " cells differ\n";
  if (a.displayPage != b.displayPage) out += "display page differs\n";
  return out;
}

// The resident memory of the process that is not file-backed: what it allocated, without
// the code pages that a first call of a function brings in.
long residentBytes() {
  long size = 0, resident = 0, shared = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const int read = std::fscanf(f, "%ld %ld %ld", &size, &resident, &shared);
  std::fclose(f);
  return read == 3 ? (resident - shared) * sysconf(_SC_PAGESIZE) : -1;
}

struct SiteCase {
  const char* name;
  const char* siteFile;  // lg.dat; empty: the built-in default site (+9)
  std::int16_t utOffset;
};
const SiteCase kSites[] = {
    {"default site, +9", "", 9},
    {"Greenwich, 0", "Greenwich,0.0015W,51.4769N,46,+00.00\r\n", 0},
    {"Lima (southern), -5", "Lima,77.0428W,12.0464S,150,-05.00\r\n", -5},
};
constexpr double kSecondsPerStep = 10;
constexpr long kStepsPerDay = static_cast<long>(86400 / kSecondsPerStep);
constexpr int kStepsAfterDayChange = 2;  // both pages have had their step

// Every key read taps RETURN (which picks the site on the selection screen and means
// nothing to the cycle) and types a character, so that the keyboard never runs dry.
void keepTyping(Console& console) {
  tapKey(console, scan::ret);
  console.typed('x');
}

// The screen of a program started afresh at an instant, after a number of steps.
Screen freshStart(const SiteCase& site, const char* commandLine, const ZoneTime& at, int steps) {
  ProgramRun r;
  if (*site.siteFile) r.sp.files.add("lg.dat", site.siteFile);
  // One step before the day change, so that the fresh program goes through one too (the
  // blanks of the screen keep the colour in force at its clearing).
  r.sp.clock.setZone(site.utOffset * 60, at.year, at.month, at.day, at.hour, at.minute, at.second);
  r.sp.clock.advance(-kSecondsPerStep);
  Screen screen;
  long stepsDone = -1;
  r.program->dailyComputationDone = [&](const Program&, const ZoneTime& now) {
    r.sp.frontEnd.secondsPerRefresh = kSecondsPerStep;  // the clock stands still until now
    if (now.utDay == at.utDay) stepsDone = 0;
  };
  r.sp.frontEnd.onRefresh = [&](Console& console, long) {
    keepTyping(console);
    if (stepsDone >= 0 && ++stepsDone == steps) {
      screen.take(console);
      throw ScriptStop{};
    }
  };
  EXPECT_EQ(r.run(commandLine), -1);
  EXPECT_EQ(stepsDone, steps);
  return screen;
}

class LongRun : public ::testing::TestWithParam<bool> {};

TEST_P(LongRun, AfterEachDayChangeTheScreenIsThatOfAFreshStartAndNothingGrows) {
  const bool numbersOnly = GetParam();
  const char* commandLine = numbersOnly ? "-n" : "";
  for (const SiteCase& site : kSites) {
    SCOPED_TRACE(site.name);
    ProgramRun r;
    if (*site.siteFile) r.sp.files.add("lg.dat", site.siteFile);
    r.sp.clock.setZone(kJst, 2016, 12, 30, 12, 0, 0);
    r.sp.frontEnd.secondsPerRefresh = kSecondsPerStep;
    r.sp.frontEnd.refreshLimit = 3 * kStepsPerDay + 10;

    // Room for everything kept during the run is made before it starts, so that the
    // resident size shows only what the program itself takes.
    struct DayChange {
      ZoneTime at;
      Screen afterSteps;
      long residentAfter = 0;
      std::size_t heapInUse = 0;
    };
    std::vector<DayChange> changes(3);
    std::size_t done = 0;
    long stepsSinceDayChange = -1;
    std::size_t mostPending = 0, mostTypeAhead = 0, mostTranscript = 0;
    r.program->dailyComputationDone = [&](const Program&, const ZoneTime& now) {
      r.dailyRuns.push_back(now);
      if (r.dailyRuns.size() < 2 || done >= changes.size()) return;
      changes[done].at = now;
      changes[done].residentAfter = residentBytes();
      changes[done].heapInUse = mallinfo2().uordblks;
      stepsSinceDayChange = 0;
    };
    r.sp.frontEnd.onRefresh = [&](Console& console, long) {
      keepTyping(console);
      mostPending = std::max(mostPending, console.keyboard().pendingEvents.size());
      mostTypeAhead = std::max(mostTypeAhead, console.keyboard().typeAhead.size());
      mostTranscript = std::max(mostTranscript, console.transcript().size());
      if (stepsSinceDayChange >= 0 && ++stepsSinceDayChange == kStepsAfterDayChange) {
        changes[done++].afterSteps.take(console);
        stepsSinceDayChange = -1;
      }
    };
    r.dailyRuns.reserve(8);
    EXPECT_EQ(r.run(commandLine), -1);
    ASSERT_EQ(r.program->values.site.utOffsetMinutes, site.utOffset * 60);
    ASSERT_EQ(done, changes.size());

    for (const DayChange& change : changes) {
      SCOPED_TRACE(testing::Message() << "day change on the " << change.at.day << "th at " << change.at.hour << ":"
                                      << change.at.minute);
      const Screen fresh = freshStart(site, commandLine, change.at, kStepsAfterDayChange);
      EXPECT_EQ(differences(change.afterSteps, fresh), "");
    }

    // The resident size may take a step once (a passing allocation leaves the heap
    // larger); the bytes in use on the heap must not move at all.
    const long day1 = changes[0].residentAfter, day3 = changes[2].residentAfter;
    ASSERT_GT(day1, 0);
    constexpr long kMargin = 512 * 1024;
    // AddressSanitizer keeps freed memory in quarantine, so only its leak check counts there.
    if (!kUnderAddressSanitizer) {
      EXPECT_LE(day3, day1 + kMargin) << "resident " << day1 << " bytes after day 1, " << day3 << " after day 3";
    }
    EXPECT_LE(changes[2].heapInUse, changes[0].heapInUse + 4096)
        << "heap in use " << changes[0].heapInUse << " bytes after day 1, " << changes[2].heapInUse << " after day 3";
    std::printf("[ memory   ] %s%s: resident %ld / %ld / %ld bytes, heap in use %zu / %zu bytes after days 1 / 2 / 3\n",
                site.name, numbersOnly ? " numbers only" : "", day1, changes[1].residentAfter, day3,
                changes[0].heapInUse, changes[2].heapInUse);
    EXPECT_LE(mostPending, 64u);
    EXPECT_LE(mostTypeAhead, KeyboardState::typeAheadCapacity);
    EXPECT_LE(mostTranscript, static_cast<std::size_t>(kTextRows));
  }
}

INSTANTIATE_TEST_SUITE_P(Cycles, LongRun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NumbersOnly" : "Graphic"; });

}  // namespace
}  // namespace kov::test
