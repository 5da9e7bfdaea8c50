#pragma once
// The steps of a live alignment: a first position, a position after turning the RA axis
// (the axis found from the two), then every new frame while the knobs are turned carries
// the axis with the camera: the mount moves rigidly, so the axis turns with the frame.
#include <optional>
#include <string>
#include <vector>

#include "align/Alignment.h"
#include "align/Horizon.h"

namespace kov::align {

class AlignSession {
 public:
  // automatic: the first two solved frames are taken as the two positions (frames from
  // files); otherwise take() takes them (Return on the screen).
  AlignSession(const AlignSite& site, bool automatic);

  // A frame from the solver, solved or not.
  void add(const SolvedFrame& frame);
  // The latest solved frame as the next position.
  void take();
  void restart();

  int step() const { return step_; }  // 1, 2, 3 (adjusting)
  const std::optional<Alignment>& alignment() const { return alignment_; }
  const std::optional<SolvedFrame>& latest() const { return latest_; }
  // Why the last step did not go on: a solver's or the fit's reason (English, as the
  // read-outs give it) or a catalogue msgid of the session's own (look it up to show it).
  const std::string& note() const { return note_; }
  int framesSolved() const { return solved_; }
  int framesTried() const { return tried_; }
  bool automatic() const { return automatic_; }

 private:
  AlignSite site_;
  bool automatic_;
  int step_ = 1;
  std::vector<SolvedFrame> positions_;
  std::optional<SolvedFrame> latest_, latestSolved_;
  std::optional<Alignment> alignment_;
  Vector3 referenceAxis_{};
  Orientation reference_{};
  std::string note_;
  int solved_ = 0, tried_ = 0;
};

}  // namespace kov::align
