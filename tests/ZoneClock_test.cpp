#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "records/Calendar.h"
#include "control/ZoneClock.h"
#include "host/posix/PosixClock.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

SystemTime utAt(int y, int mo, int d, int h, int mi, int s, std::int32_t ns = 0, std::int32_t localOffset = 0) {
  return SystemTime{daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s, ns, localOffset};
}

TEST(ZoneClock, ZoneTimeIsUtPlusTheSiteOffsetWhateverTheLocalZone) {
  struct {
    std::int32_t offsetMinutes;
    int hour, minute, day;
  } cases[] = {{540, 10, 55, 21}, {0, 1, 55, 21}, {-300, 20, 55, 20}, {330, 7, 25, 21}, {-210, 22, 25, 20}};
  ZoneClock clock;
  for (const auto& c : cases) {
    // The process's zone (UTC, Tokyo, New York in summer and in winter) changes nothing.
    for (const std::int32_t local : {0, 9 * 3600, -4 * 3600, -5 * 3600, 3600}) {
      const ZoneTime r = clock.read(utAt(2026, 12, 21, 1, 55, 7, 430'000'000, local), c.offsetMinutes);
      EXPECT_EQ(r.day, c.day) << c.offsetMinutes;
      EXPECT_EQ(r.hour, c.hour) << c.offsetMinutes;
      EXPECT_EQ(r.minute, c.minute) << c.offsetMinutes;
      EXPECT_EQ(r.second, 7);
      EXPECT_FLOAT_EQ(r.secondsSinceMidnight, static_cast<float>(c.hour * 3600 + c.minute * 60 + 7) + 0.43f);
      EXPECT_EQ(r.utDay, daysFromCivil(2026, 12, 21));
    }
  }
}

TEST(ZoneClock, LocalRuleTakesTheProcessTimeAsZoneTime) {
  ZoneClock clock;
  clock.useLocalTime(true);
  // A machine in New York (UT - 5) whose clock shows the local time; a site at UT + 9.
  const ZoneTime r = clock.read(utAt(2026, 12, 21, 1, 55, 0, 0, -5 * 3600), 540);
  EXPECT_EQ(r.day, 20);
  EXPECT_EQ(r.hour, 20);
  EXPECT_EQ(r.minute, 55);
  // The UT date is what the site's offset makes of that reading: 11:55 UT on the 20th.
  EXPECT_EQ(r.utDay, daysFromCivil(2026, 12, 20));
}

TEST(ZoneClock, AtStartsAtTheInstantAndRunsOnWithTheSystemSeconds) {
  const SystemTime start = utAt(2026, 12, 21, 4, 0, 0, 600'000'000);
  for (const bool universal : {false, true}) {
    ZoneClock clock;
    clock.startAt(TimeRequest{CivilTime{2026, 12, 21, 3, 47, 0}, universal}, -300, start);
    EXPECT_TRUE(clock.shifted());
    const ZoneTime first = clock.read(start, -300);
    EXPECT_EQ(first.hour, universal ? 22 : 3);  // UT 03:47 is 22:47 at UT - 5
    EXPECT_EQ(first.minute, 47);
    EXPECT_EQ(first.second, 0);
    EXPECT_NEAR(first.secondsSinceMidnight - std::floor(first.secondsSinceMidnight), 0.6, 0.01);
    // 0.4 s later the system's second turns, and the shown one with it.
    SystemTime later = start;
    later.seconds += 1;
    later.nanoseconds = 0;
    EXPECT_EQ(clock.read(later, -300).second, 1);
    later.seconds += 86400;
    EXPECT_EQ(clock.read(later, -300).day, universal ? 21 : 22);
  }
}

TEST(PosixClock, UtDoesNotDependOnTz) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  std::int64_t first = -1;
  for (const char* zone : {"UTC", "Asia/Tokyo", "America/New_York", "Europe/London", "Asia/Kolkata"}) {
    setenv("TZ", zone, 1);
    tzset();
    PosixClock clock;
    const SystemTime t = clock.now();
    if (first < 0) first = t.seconds;
    EXPECT_NEAR(static_cast<double>(t.seconds), static_cast<double>(first), 2.0) << zone;
    if (std::string(zone) == "Asia/Tokyo") {
      EXPECT_EQ(t.localOffsetSeconds, 9 * 3600);
    }
    if (std::string(zone) == "Asia/Kolkata") {
      EXPECT_EQ(t.localOffsetSeconds, 5 * 3600 + 1800);
    }
    if (std::string(zone) == "UTC") {
      EXPECT_EQ(t.localOffsetSeconds, 0);
    }
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The same UT instant seen from machines in different zones gives the same screen.
TEST(ZoneClock, SameUtInstantSameScreenInEveryProcessZone) {
  std::string reference;
  for (const int localOffset : {0, 9 * 3600, -4 * 3600, -5 * 3600, 3600}) {
    ScriptedPlatform sp;
    sp.clock.set(2026, 12, 21, 1, 55, 0);
    sp.clock.setLocalOffset(localOffset);
    sp.frontEnd.refreshLimit = 4;
    EXPECT_EQ(runScripted(sp, "-n"), -1);
    const std::string screen = screenText(sp.console);
    if (reference.empty()) reference = screen;
    EXPECT_EQ(screen, reference) << localOffset;
  }
  EXPECT_NE(reference.find("10 : 55 :  0"), std::string::npos) << reference;  // UT + 9
}

TEST(ZoneClock, AtNoticeOnRow25BesideTheRefractionNotice) {
  for (const char* commandLine : {"-r", "-r -n"}) {
    SCOPED_TRACE(commandLine);
    ScriptedPlatform sp;
    sp.files.add("taikisa.dat", "0,33.8\r\n90,0.0\r\n");
    sp.frontEnd.refreshLimit = 3;
    LongOptions options;
    options.at = TimeRequest{CivilTime{2026, 12, 21, 3, 47, 0}, false};
    EXPECT_EQ(runScripted(sp, commandLine, options), -1);
    EXPECT_EQ(textAt(sp.console, 25, 60, 16), "時刻は --at 指定");
    if (std::string(commandLine) == "-r") {
      EXPECT_EQ(textAt(sp.console, 25, 1, 10), "大気差補正");
    }
    if (std::string(commandLine) == "-r -n") {
      EXPECT_EQ(textAt(sp.console, 8, 58, 12), " 3 : 47 :  0");
    }
  }
  ScriptedPlatform plain;
  plain.frontEnd.refreshLimit = 3;
  EXPECT_EQ(runScripted(plain, ""), -1);
  EXPECT_EQ(textAt(plain.console, 25, 60, 16), std::string(16, ' '));
}

}  // namespace
}  // namespace kov::test
