#include <chrono>

#include <gtest/gtest.h>

#include "platform/Pacing.h"

namespace kov {
namespace {

using namespace std::chrono_literals;
using Instant = Pacer::Instant;

const Instant kStart = Instant(100s);  // on a whole second of the monotonic clock too

PaceTime at(std::chrono::microseconds sinceStart, std::chrono::microseconds intoSecond) {
  return PaceTime{kStart + sinceStart, intoSecond};
}

// With nothing new the next look is just past the next whole second of the real-time
// clock, however far the monotonic clock is into its own.
TEST(Pacer, NothingNewWaitsForTheNextWholeSecond) {
  const Pacer pacer;
  EXPECT_EQ(pacer.nextLook(at(0us, 0us), false), kStart + 1s + Pacer::kPastTheSecond);
  EXPECT_EQ(pacer.nextLook(at(0us, 999'000us), false), kStart + 1ms + Pacer::kPastTheSecond);
  EXPECT_EQ(pacer.nextLook(at(250'000us, 400'000us), false), kStart + 850ms + Pacer::kPastTheSecond);
}

// Blinking cells: the next half second of the monotonic clock comes first when it is nearer.
TEST(Pacer, BlinkingCellsLookAtEveryBlinkPhase) {
  const Pacer pacer;
  EXPECT_EQ(pacer.nextLook(at(100'000us, 0us), false, true), kStart + 500ms);
  EXPECT_EQ(pacer.nextLook(at(100'000us, 900'000us), false, true), kStart + 100ms + 101ms);
  EXPECT_TRUE(Pacer::blinkOn(kStart + 499ms));
  EXPECT_FALSE(Pacer::blinkOn(kStart + 500ms));
}

// The frame of a new second goes out at once and the program goes on at once: one wake-up
// a second. A second frame at once after it waits for the refresh, or a front end that
// cannot hold it back looks again a refresh later.
TEST(Pacer, AChangeGoesOutAtOnceAndAFrameFollowsAtDisplayPace) {
  Pacer pacer;
  EXPECT_EQ(pacer.frameAt(kStart), kStart);
  pacer.frameShown(kStart);
  EXPECT_EQ(pacer.nextLook(at(0us, 1000us), true), kStart);
  EXPECT_EQ(pacer.frameAt(kStart + 1ms), kStart + Pacer::kRefresh);
  EXPECT_EQ(pacer.frameAt(kStart + 20ms), kStart + 20ms);

  pacer.frameShown(kStart + 2ms);  // shown without waiting for the refresh
  EXPECT_EQ(pacer.nextLook(at(2000us, 3000us), true), kStart + 2ms + Pacer::kRefresh);
  pacer.frameShown(kStart + 1s);
  EXPECT_EQ(pacer.nextLook(at(1'000'000us, 1000us), true), kStart + 1s);
}

}  // namespace
}  // namespace kov
