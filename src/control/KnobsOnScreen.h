#pragma once
// The knobs, the target and the quiet frames of the live alignment screen: the knobs'
// calibration (K), its figures written to kov.conf when the user agrees (Y), the spread
// of the axis over the frames in which no knob was turned.
#include <string>
#include <utility>
#include <vector>

#include "lang/Catalogue.h"
#include "align/AxisSpread.h"
#include "align/KnobCalibration.h"
#include "display/AlignPanel.h"
#include "control/AlignMode.h"
#include "control/ConfigFileWriter.h"

namespace kov {

class KnobsOnScreen {
 public:
  KnobsOnScreen(const AlignExtras& extras, std::string configPath) : extras_(extras), configPath_(std::move(configPath)) {}

  // A frame of the adjusting step, solved.
  void adjusting(const align::Alignment& a);
  void restart();
  // A key typed at the adjusting step: K the calibration's next step, Y and N at its end;
  // false for any other.
  bool typed(int key);
  // Return: a knob turned for the calibration (true), or not calibrating (false).
  bool turned(int framesOnTheirWay);
  // The knobs' figures, the target, the spread (and its warning, where no other note
  // stands) and the calibration, into the screen's view.
  void show(AlignView& view, const Catalogue& catalogue) const;

 private:
  // The options' figures, or those measured in this run.
  align::Knobs knobs() const;
  std::vector<ConfigOption> measuredOptions() const;

  AlignExtras extras_;
  std::string configPath_;
  align::KnobCalibration calibration_;
  align::QuietFrames quiet_;
  double totalArcmin_ = 0;
  std::string note_;
};

}  // namespace kov
