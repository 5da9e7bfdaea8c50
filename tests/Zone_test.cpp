#include <gtest/gtest.h>

#include "records/Calendar.h"
#include "platform/Zone.h"
#include "control/ZoneClock.h"

namespace kov::test {
namespace {

std::int64_t at(int y, int mo, int d, int h, int mi) { return daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60; }

TEST(Zone, FixedOffsetsAsWrittenWithinMinus12AndPlus14) {
  struct {
    const char* text;
    int minutes;  // -9999: refused
  } cases[] = {{"+05:30", 330}, {"-03:30", -210}, {"+14:00", 840}, {"-12:00", -720}, {"+09", 540},
               {"+0545", 345},  {"-00:30", -30},  {"+14:01", -9999}, {"-12:30", -9999}, {"+05:60", -9999},
               {"5:30", -9999}, {"+5:30", -9999}, {"", -9999}, {"+05:3", -9999}};
  for (const auto& c : cases) {
    const auto zone = parseFixedZone(c.text);
    if (c.minutes == -9999) {
      EXPECT_EQ(zone, nullptr) << c.text;
    } else {
      ASSERT_NE(zone, nullptr) << c.text;
      EXPECT_EQ(zone->offsetMinutesAt(0), c.minutes) << c.text;
    }
  }
}

TEST(Zone, NamesOfTheTzDatabaseFollowSummerTime2026) {
  const auto london = findNamedZone("Europe/London"), paris = findNamedZone("Europe/Paris");
  ASSERT_NE(london, nullptr);
  ASSERT_NE(paris, nullptr);
  // Clocks go forward at 01:00 UT on 29 March and back at 01:00 UT on 25 October 2026.
  EXPECT_EQ(london->offsetMinutesAt(at(2026, 3, 29, 0, 59)), 0);
  EXPECT_EQ(london->offsetMinutesAt(at(2026, 3, 29, 1, 0)), 60);
  EXPECT_EQ(paris->offsetMinutesAt(at(2026, 3, 29, 0, 59)), 60);
  EXPECT_EQ(paris->offsetMinutesAt(at(2026, 3, 29, 1, 0)), 120);
  EXPECT_EQ(london->offsetMinutesAt(at(2026, 10, 25, 0, 59)), 60);
  EXPECT_EQ(london->offsetMinutesAt(at(2026, 10, 25, 1, 0)), 0);
  EXPECT_EQ(findNamedZone("Asia/Kolkata")->offsetMinutesAt(at(2026, 7, 1, 0, 0)), 330);
  EXPECT_EQ(findNamedZone("Europe/Atlantis"), nullptr);
  EXPECT_EQ(findNamedZone("../../etc/passwd"), nullptr);
  EXPECT_EQ(findNamedZone("+05:30"), nullptr);
}

TEST(Zone, ZoneTimesThatComeTwiceOrNeverAreReadOneWay) {
  const auto paris = findNamedZone("Europe/Paris");
  ASSERT_NE(paris, nullptr);
  struct {
    std::int64_t zone, ut;
  } cases[] = {
      {at(2026, 7, 15, 23, 0), at(2026, 7, 15, 21, 0)},
      {at(2026, 1, 15, 23, 0), at(2026, 1, 15, 22, 0)},
      // 02:30 on 29 March never comes: read with the winter offset, it is 03:30 summer time.
      {at(2026, 3, 29, 2, 30), at(2026, 3, 29, 1, 30)},
      // 02:30 on 25 October comes twice: the first time, in summer time.
      {at(2026, 10, 25, 2, 30), at(2026, 10, 25, 0, 30)},
      {at(2026, 10, 25, 3, 0), at(2026, 10, 25, 2, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(paris->universalOf(c.zone), c.ut) << c.zone;
  EXPECT_EQ(makeFixedZone(-300)->universalOf(at(2026, 3, 29, 2, 30)), at(2026, 3, 29, 7, 30));
}

TEST(ZoneClock, WithAZoneTheClockReadsTheOffsetInForce) {
  ZoneClock clock;
  clock.useZone(findNamedZone("Europe/London"));
  const ZoneTime before = clock.read(SystemTime{at(2026, 3, 29, 0, 59), 0, 0}, 0);
  const ZoneTime after = clock.read(SystemTime{at(2026, 3, 29, 1, 0), 0, 0}, 0);
  EXPECT_EQ(before.hour * 60 + before.minute, 59);
  EXPECT_EQ(before.utOffsetMinutes, 0);
  EXPECT_EQ(after.hour * 60 + after.minute, 2 * 60);  // the zone time steps by an hour
  EXPECT_EQ(after.utOffsetMinutes, 60);
  EXPECT_EQ(before.utDay, after.utDay);
  // --at in summer time is taken through the zone.
  clock.startAt(TimeRequest{CivilTime{2026, 7, 15, 23, 0, 0}, false}, 0, SystemTime{0, 0, 0});
  const ZoneTime shifted = clock.read(SystemTime{0, 0, 0}, 0);
  EXPECT_EQ(shifted.hour, 23);
  EXPECT_EQ(shifted.utOffsetMinutes, 60);
}

}  // namespace
}  // namespace kov::test
