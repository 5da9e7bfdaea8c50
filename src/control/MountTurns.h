#pragma once
// The RA turns of an alignment with a motorised mount: where it began is kept, the RA axis
// is turned by a given angle through the mount's own slews, the end of each slew is awaited
// within a time limit, and at the end the mount goes back where it began.
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "platform/Mount.h"

namespace kov {

// `from` with its right ascension moved by turnDeg (positive: towards a larger RA), in
// [0, 360); the declination kept.
MountPlace turnedBy(const MountPlace& from, double turnDeg);

class MountTurns {
 public:
  MountTurns(Mount& mount, double turnDeg, double limitSeconds);

  // Keeps where the mount points and sends it turned by the angle; false with the reason.
  bool turn(std::string& why);
  // Sends the mount back where turn() found it; false with the reason.
  bool turnBack(std::string& why);
  // The slew under way: waits up to `seconds` (0: looks only). A slew that has not ended
  // within the time limit (counted from its start) is stopped and fails with the reason.
  SlewState wait(double seconds, std::string& why);

  bool turned() const { return start_.has_value(); }       // a turn has been sent
  bool moving() const { return moving_; }                  // a slew is under way
  const std::optional<MountPlace>& start() const { return start_; }
  double turnDeg() const { return turnDeg_; }
  Mount& mount() { return mount_; }

 private:
  bool send(const MountPlace& to, std::string& why);

  Mount& mount_;
  double turnDeg_, limitSeconds_;
  std::optional<MountPlace> start_;
  bool moving_ = false;
  std::chrono::steady_clock::time_point sent_{};
};

}  // namespace kov

namespace kov {

// How long a slew may take before kov gives up on it.
constexpr double kSlewLimitSeconds = 120;

// Turns and waits for the end (the read-out's way): false with the reason.
bool turnAndWait(MountTurns& turns, std::string& why);
// Sends the mount back where it began and waits for the end: false with the reason.
bool turnBackAndWait(MountTurns& turns, std::string& why);

}  // namespace kov

namespace kov {

// The live screen's steps with a mount: after the first position the RA axis is turned;
// frames exposed while it moves are not used; the first frame solved after the turn is the
// second position; at the end the user is asked whether the mount goes back.
class MountSteps {
 public:
  explicit MountSteps(MountTurns& turns) : turns_(turns) {}

  // At the start: a mount that cannot turn (parked) is named at once.
  void check();
  // The first position was taken: the turn begins (or the reason is noted).
  void firstTaken();
  // One pass of the screen's loop: the slew looked at; true when the note changed.
  bool poll();
  // True once after the turn has ended: the frames from now on are taken after it.
  bool takeTurnEnded() { return std::exchange(turnEnded_, false); }
  // Frames come while the mount moves: they are smeared, not used.
  bool dropsFrames() const { return turns_.moving(); }
  // The turn has ended: the next solved frame is the second position.
  bool takesNextSolved() const { return awaitingFrame_; }
  void secondTaken();
  // Starting again from the first position.
  void restart();

  // At the end: whether to ask (a turn was sent and the mount is not back), then the answer.
  bool asksAtTheEnd() const { return turns_.turned() && !back_; }
  void askBack();
  bool asking() const { return asking_; }
  // True when the mount is on its way back (poll() until it is done or failed).
  bool answer(bool yes);
  bool goingBack() const { return goingBack_; }
  bool finished() const { return finished_; }

  // A catalogue msgid of its own, or a mount's reason (English, as it came); whether it is a msgid.
  const std::string& note() const { return note_; }
  bool noteIsText() const { return noteIsText_; }

 private:
  void text(const char* msgid) {
    note_ = msgid;
    noteIsText_ = true;
  }
  void reason(const std::string& why) {
    note_ = why;
    noteIsText_ = false;
  }

  MountTurns& turns_;
  bool turnEnded_ = false, awaitingFrame_ = false, asking_ = false, goingBack_ = false, back_ = false, finished_ = false;
  std::string note_;
  bool noteIsText_ = false;
};

}  // namespace kov
