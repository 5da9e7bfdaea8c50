#pragma once
// Measuring the knobs in the live loop: the error before a knob is turned one turn and
// after, from the frames that the camera takes while the mount stands still.
//
// K starts it with the altitude knob: each Return says "turned one turn clockwise", and the
// change of the altitude error from the frame before to the first frame exposed after it
// is one figure; repeated turns give their mean and spread. K goes on to the azimuth knob
// the same way, then to the backlash: one turn of the altitude knob back (anticlockwise),
// whose change falls short of a turn's by the backlash. K once more ends it.
#include <optional>
#include <vector>

#include "align/Alignment.h"

namespace kov::align {

enum class CalibrationStep { off, altitude, azimuth, backlash, done };

// A knob's figure: the mean change of one clockwise turn, arc minutes, and the spread of
// the turns about it (0 with one turn).
struct KnobFigure {
  double arcminPerTurn = 0, spreadArcmin = 0;
  int turns = 0;
};

class KnobCalibration {
 public:
  CalibrationStep step() const { return step_; }
  // K: the next step (off, altitude, azimuth, backlash, done, off). The azimuth step needs
  // a turn of the altitude knob measured first, the backlash step one of each; without,
  // K ends the calibration.
  void next();
  // Leaves the calibration (R: the positions taken again), keeping the figures measured.
  void stop();
  // The error of each adjusting frame, in the order the frames come.
  void frame(const AlignmentError& error);
  // Return: the knob of the step was turned one turn. The frames that were on their way
  // (exposed before or while it was turned) are passed over; the one after them measures.
  void turned(int framesOnTheirWay);
  // Waiting for a frame after a turn; or for the first frame of a step.
  bool measuring() const { return pending_ || !before_; }

  std::optional<KnobFigure> altitude() const { return figureOf(altitudeTurns_); }
  std::optional<KnobFigure> azimuth() const { return figureOf(azimuthTurns_); }
  std::optional<double> backlashArcmin() const { return backlash_; }

 private:
  static std::optional<KnobFigure> figureOf(const std::vector<double>& turns);

  CalibrationStep step_ = CalibrationStep::off;
  std::optional<AlignmentError> before_;  // the latest error before the next turn
  bool pending_ = false;
  int toPass_ = 0;
  std::vector<double> altitudeTurns_, azimuthTurns_;
  std::optional<double> backlash_;
};

}  // namespace kov::align
