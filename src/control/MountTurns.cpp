/*
 * Turns a mount by a fixed RA angle and sends it back, in two layers. MountTurns starts a slew,
 * notes the time and holds it as under way until wait() reports done or failed. turnAndWait() and
 * turnBackAndWait() block on wait(), while MountSteps looks through poll() without waiting and
 * turns the outcome into flags and a note. Going back needs an earlier accepted turn(), which
 * records the start place.
 */
#include "control/MountTurns.h"

#include <cmath>
#include <cstdio>

namespace kov {

MountPlace turnedBy(const MountPlace& from, double turnDeg) {
  // fmod keeps the sign of its first argument: 10 turned by -30 gives -20, which the next line
  // lifts to 340.
  double ra = std::fmod(from.raDeg + turnDeg, 360.0);
  if (ra < 0) ra += 360.0;
  if (ra >= 360.0) ra = 0;  // -1e-17 + 360 rounds to 360
  return {ra, from.decDeg};
}

MountTurns::MountTurns(Mount& mount, double turnDeg, double limitSeconds)
    : mount_(mount), turnDeg_(turnDeg), limitSeconds_(limitSeconds) {}

bool MountTurns::send(const MountPlace& to, std::string& why) {
  // A refused slew leaves moving_ and sent_ as they were; the limit counts from an accepted one.
  if (!mount_.slewTo(to, why)) return false;
  moving_ = true;
  sent_ = std::chrono::steady_clock::now();
  return true;
}

bool MountTurns::turn(std::string& why) {
  const std::optional<MountPlace> here = mount_.place(why);
  if (!here) return false;
  if (!send(turnedBy(*here, turnDeg_), why)) return false;
  if (!start_) start_ = here;  // back to where the first turn began, after any restart
  return true;
}

bool MountTurns::turnBack(std::string& why) {
  if (!start_) {
    why = "the mount has not been turned";
    return false;
  }
  return send(*start_, why);
}

SlewState MountTurns::wait(double seconds, std::string& why) {
  if (!moving_) {
    why = "no slew under way";
    return SlewState::failed;
  }
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent_).count();
  // With a limit of 120 s and 115 s spent, a request for 30 s is cut to 5 s. Past the limit it
  // becomes 0, a last look that can still find the slew done.
  const double left = std::fmax(0.0, limitSeconds_ - spent);
  const SlewState state = mount_.waitForSlew(std::fmin(seconds, left), why);
  if (state == SlewState::moving &&
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sent_).count() >= limitSeconds_) {
    mount_.stop();
    char text[96];
    std::snprintf(text, sizeof text, "the mount did not report the slew done within %.0f s", limitSeconds_);
    why = text;
    moving_ = false;
    return SlewState::failed;
  }
  if (state != SlewState::moving) moving_ = false;
  return state;
}

}  // namespace kov

namespace kov {

namespace {

bool waitForEnd(MountTurns& turns, std::string& why) {
  // The loop ends because wait() turns a slew still moving at the limit into a failure.
  for (;;) {
    const SlewState state = turns.wait(kSlewLimitSeconds, why);
    if (state == SlewState::done) return true;
    if (state == SlewState::failed) return false;
  }
}

}  // namespace

bool turnAndWait(MountTurns& turns, std::string& why) { return turns.turn(why) && waitForEnd(turns, why); }

bool turnBackAndWait(MountTurns& turns, std::string& why) { return turns.turnBack(why) && waitForEnd(turns, why); }

}  // namespace kov

#include "lang/Catalogue.h"

namespace kov {

void MountSteps::check() {
  std::string why;
  if (!turns_.mount().canSlew(why)) reason(why);
}

void MountSteps::firstTaken() {
  std::string why;
  if (turns_.turn(why))
    text(textId("架台が赤経軸を回しています…"));
  else
    reason(why);
}

bool MountSteps::poll() {
  if (!turns_.moving()) return false;
  std::string why;
  const SlewState state = turns_.wait(0, why);
  if (state == SlewState::moving) return false;
  // Tested before the failure branch below, because a failed return also ends the steps, with
  // back_ left false.
  if (goingBack_) {
    goingBack_ = false;
    finished_ = true;
    back_ = state == SlewState::done;
    if (back_) text(textId("架台は元の位置に戻りました"));
    else reason(why);
    return true;
  }
  if (state == SlewState::failed) {
    reason(why);
    return true;
  }
  // takeTurnEnded() clears turnEnded_ when read; awaitingFrame_ stays set until secondTaken() or
  // restart().
  awaitingFrame_ = turnEnded_ = true;
  text(textId("回し終わりました。次の画像を待っています"));
  return true;
}

void MountSteps::secondTaken() {
  awaitingFrame_ = false;
  note_.clear();
}

void MountSteps::restart() {
  awaitingFrame_ = false;
  note_.clear();
}

void MountSteps::askBack() {
  asking_ = true;
  text(textId("架台を元の位置に戻しますか (Y/N)"));
}

bool MountSteps::answer(bool yes) {
  asking_ = false;
  if (!yes) {
    finished_ = true;
    return false;
  }
  std::string why;
  // A refused return finishes the steps here, as no return slew was started for poll() to follow.
  if (!turns_.turnBack(why)) {
    reason(why);
    finished_ = true;
    return false;
  }
  goingBack_ = true;
  text(textId("架台を元の位置に戻しています…"));
  return true;
}

}  // namespace kov
