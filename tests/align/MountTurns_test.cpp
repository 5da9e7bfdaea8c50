// The RA turns through a mount: the place turned and wrapped, the wait for the mount's
// "done" within the time limit, refusals and failures with their reasons, the turn back to
// where the first turn began, and the live screen's steps around them.
#include <deque>

#include <gtest/gtest.h>

#include "control/MountTurns.h"

namespace kov {
namespace {

// A mount that answers as scripted: each waitForSlew takes the next state of the script
// (moving once the script is used up), and arrives where it was sent when done.
class ScriptedMount : public Mount {
 public:
  std::optional<MountPlace> place(std::string& why) override {
    if (!here) why = "the mount has not said where it points";
    return here;
  }
  bool canSlew(std::string& why) override {
    if (parked) why = "Mount is parked";
    return !parked;
  }
  bool slewTo(const MountPlace& to, std::string& why) override {
    if (!canSlew(why)) return false;
    sent.push_back(to);
    return true;
  }
  SlewState waitForSlew(double seconds, std::string& why) override {
    waits.push_back(seconds);
    if (script.empty()) return SlewState::moving;
    const SlewState s = script.front();
    script.pop_front();
    if (s == SlewState::done) here = sent.back();
    if (s == SlewState::failed) why = "Mount slew failed";
    return s;
  }
  bool stop() override {
    ++stops;
    return true;
  }
  std::string describe() const override { return "scripted mount"; }

  std::optional<MountPlace> here = MountPlace{350, 88};
  bool parked = false;
  std::deque<SlewState> script;
  std::vector<MountPlace> sent;
  std::vector<double> waits;
  int stops = 0;
};

TEST(MountTurns, TurnsTheRightAscensionWithinTheCircle) {
  struct Case {
    double ra, turn, expected;
  } cases[] = {{350, 60, 50}, {10, -60, 310}, {0, -120, 240}, {359.5, 0.5, 0}, {100, 120, 220}};
  for (const Case& c : cases) {
    const MountPlace p = turnedBy({c.ra, -60}, c.turn);
    EXPECT_NEAR(p.raDeg, c.expected, 1e-9) << c.ra << " + " << c.turn;
    EXPECT_EQ(p.decDeg, -60);
  }
}

TEST(MountTurns, TurnsWaitsAndGoesBackWhereItBegan) {
  ScriptedMount mount;
  mount.script = {SlewState::moving, SlewState::done, SlewState::done};
  MountTurns turns(mount, 60, 120);
  std::string why;
  ASSERT_TRUE(turnAndWait(turns, why)) << why;
  ASSERT_EQ(mount.sent.size(), 1u);
  EXPECT_NEAR(mount.sent[0].raDeg, 50, 1e-9);
  EXPECT_EQ(mount.sent[0].decDeg, 88);
  ASSERT_TRUE(turnBackAndWait(turns, why)) << why;
  EXPECT_NEAR(mount.here->raDeg, 350, 1e-9);
  EXPECT_EQ(mount.stops, 0);
}

TEST(MountTurns, GivesTheReasonWhenTheMountCannotTurn) {
  {
    ScriptedMount mount;
    mount.parked = true;
    MountTurns turns(mount, 60, 120);
    std::string why;
    EXPECT_FALSE(turnAndWait(turns, why));
    EXPECT_EQ(why, "Mount is parked");
    EXPECT_FALSE(turns.turned());  // nothing to turn back
  }
  {
    ScriptedMount mount;
    mount.here.reset();
    MountTurns turns(mount, 60, 120);
    std::string why;
    EXPECT_FALSE(turnAndWait(turns, why));
    EXPECT_EQ(why, "the mount has not said where it points");
  }
  {
    ScriptedMount mount;
    mount.script = {SlewState::moving, SlewState::failed};
    MountTurns turns(mount, 60, 120);
    std::string why;
    EXPECT_FALSE(turnAndWait(turns, why));
    EXPECT_EQ(why, "Mount slew failed");
    EXPECT_TRUE(turns.turned());  // sent: it may have moved, so it goes back at the end
  }
}

TEST(MountTurns, StopsASlewThatIsNotDoneWithinTheLimit) {
  ScriptedMount mount;  // never done
  MountTurns turns(mount, 60, 0.05);
  std::string why;
  EXPECT_FALSE(turnAndWait(turns, why));
  EXPECT_EQ(why, "the mount did not report the slew done within 0 s");
  EXPECT_EQ(mount.stops, 1);
  EXPECT_FALSE(turns.moving());
  // Never a wait beyond the limit.
  for (double w : mount.waits) EXPECT_LE(w, 0.05);
}

TEST(MountSteps, DropsFramesWhileTurningTakesTheNextAfterAndAsksAtTheEnd) {
  ScriptedMount mount;
  mount.script = {SlewState::moving, SlewState::done};
  MountTurns turns(mount, -30, 120);
  MountSteps steps(turns);
  steps.check();
  EXPECT_TRUE(steps.note().empty());
  EXPECT_FALSE(steps.asksAtTheEnd());  // not turned: nothing to ask
  steps.firstTaken();
  EXPECT_TRUE(steps.dropsFrames());
  EXPECT_FALSE(steps.poll());  // still moving
  EXPECT_FALSE(steps.takeTurnEnded());
  EXPECT_TRUE(steps.poll());   // done: the frames from now on are after the turn
  EXPECT_TRUE(steps.takeTurnEnded());
  EXPECT_FALSE(steps.takeTurnEnded());  // once
  EXPECT_FALSE(steps.dropsFrames());
  EXPECT_TRUE(steps.takesNextSolved());
  steps.secondTaken();
  EXPECT_FALSE(steps.takesNextSolved());

  ASSERT_TRUE(steps.asksAtTheEnd());
  steps.askBack();
  EXPECT_TRUE(steps.asking());
  mount.script = {SlewState::done};
  EXPECT_TRUE(steps.answer(true));
  EXPECT_TRUE(steps.goingBack());
  steps.poll();
  EXPECT_TRUE(steps.finished());
  EXPECT_NEAR(mount.here->raDeg, 350, 1e-9);
  EXPECT_FALSE(steps.asksAtTheEnd());
}

TEST(MountSteps, NamesAParkedMountAtOnceAndEndsWithoutTurningBackOnNo) {
  ScriptedMount mount;
  mount.parked = true;
  MountTurns turns(mount, 60, 120);
  MountSteps steps(turns);
  steps.check();
  EXPECT_EQ(steps.note(), "Mount is parked");
  EXPECT_FALSE(steps.noteIsText());

  mount.parked = false;
  mount.script = {SlewState::done};
  steps.firstTaken();
  steps.poll();
  steps.askBack();
  EXPECT_FALSE(steps.answer(false));
  EXPECT_TRUE(steps.finished());
  EXPECT_EQ(mount.sent.size(), 1u);  // no slew back
}

}  // namespace
}  // namespace kov
