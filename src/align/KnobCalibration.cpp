/*
 * Steps through the knobs and turns pairs of errors into figures. Between turns, frame() keeps the
 * latest error as the baseline; turned() freezes it and sets how many frames to drop, and the next
 * frame's change is the turn's figure. That frame then becomes the baseline, so repeated turns
 * follow on without a gap.
 */
#include "align/KnobCalibration.h"

#include <algorithm>
#include <cmath>

namespace kov::align {

void KnobCalibration::next() {
  switch (step_) {
    case CalibrationStep::off:
      step_ = CalibrationStep::altitude;
      altitudeTurns_.clear();
      azimuthTurns_.clear();
      backlash_.reset();
      before_.reset();
      break;
    case CalibrationStep::altitude:
      step_ = altitudeTurns_.empty() ? CalibrationStep::off : CalibrationStep::azimuth;
      break;
    case CalibrationStep::azimuth:
      step_ = azimuthTurns_.empty() ? CalibrationStep::done : CalibrationStep::backlash;
      break;
    case CalibrationStep::backlash: step_ = CalibrationStep::done; break;
    case CalibrationStep::done: step_ = CalibrationStep::off; break;
  }
  // A new step measures from the latest frame; a turn not yet measured is forgotten.
  pending_ = false;
  toPass_ = 0;
}

void KnobCalibration::stop() {
  step_ = CalibrationStep::off;
  // Without a baseline turned() does nothing until a new frame has come.
  before_.reset();
  pending_ = false;
  toPass_ = 0;
}

void KnobCalibration::frame(const AlignmentError& error) {
  if (step_ == CalibrationStep::off || step_ == CalibrationStep::done) return;
  if (!pending_) {
    before_ = error;
    return;
  }
  // With 2 on their way, two frames are dropped and the third measures.
  if (toPass_ > 0) {
    --toPass_;
    return;
  }
  pending_ = false;
  switch (step_) {
    case CalibrationStep::altitude: altitudeTurns_.push_back(error.altitudeArcmin - before_->altitudeArcmin); break;
    case CalibrationStep::azimuth: azimuthTurns_.push_back(error.azimuthArcmin - before_->azimuthArcmin); break;
    case CalibrationStep::backlash: {
      // Turned back, the knob first takes up the backlash; the rest moves the axis.
      const double full = std::fabs(altitude()->arcminPerTurn);
      // The altitude step gives way to azimuth only with a turn measured, so altitude() has a
      // value here. The signs make movement back positive: at -10′ a turn, a change of +8′ gives
      // moved 8 and a backlash of 2′.
      const double moved = -(error.altitudeArcmin - before_->altitudeArcmin) * (altitude()->arcminPerTurn < 0 ? -1 : 1);
      backlash_ = std::clamp(full - moved, 0.0, full);
      break;
    }
    default: break;
  }
  before_ = error;
}

void KnobCalibration::turned(int framesOnTheirWay) {
  if (step_ == CalibrationStep::off || step_ == CalibrationStep::done || !before_) return;
  if (step_ == CalibrationStep::backlash && backlash_) return;  // one turn back is the measure
  pending_ = true;
  toPass_ = std::max(framesOnTheirWay, 0);
}

std::optional<KnobFigure> KnobCalibration::figureOf(const std::vector<double>& turns) {
  if (turns.empty()) return std::nullopt;
  KnobFigure f;
  f.turns = static_cast<int>(turns.size());
  for (const double t : turns) f.arcminPerTurn += t;
  f.arcminPerTurn /= f.turns;
  if (f.turns > 1) {
    double squares = 0;
    for (const double t : turns) squares += (t - f.arcminPerTurn) * (t - f.arcminPerTurn);
    // The sample deviation, hence n - 1: turns of 9′ and 11′ spread by about 1.4′.
    f.spreadArcmin = std::sqrt(squares / (f.turns - 1));
  }
  return f;
}

}  // namespace kov::align
