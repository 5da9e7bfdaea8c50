#pragma once
// What the knob, target, pole and air options and the live loop add to an alignment's
// read-out: the values, in order, and the knobs' words. Without those options nothing is
// added and the words are the plain ones.
#include <optional>
#include <string>
#include <vector>

#include "records/ActiveSite.h"
#include "align/Alignment.h"
#include "align/KnobTurns.h"
#include "control/LongOptions.h"

namespace kov {

struct AlignExtras {
  align::Knobs knobs;                  // --altitude-knob, --azimuth-knob, --backlash (or measured)
  std::optional<double> targetArcmin;  // --target or --imaging
  // --pole, --pressure or --temperature given: the read-out names the pole and the air.
  bool airNamed = false;
  bool truePole = false;
  double pressureHpa = 0, temperatureC = 0;
  std::optional<double> spreadArcsec;  // the axis's spread over frames of one mount state
};
AlignExtras alignExtrasOf(const ActiveSite& site, const LongOptions& options);
// Whether the total error is within the target.
bool withinTarget(const align::Alignment& alignment, const AlignExtras& extras);

// One added value of the read-out: a number or true/false as written, or a text.
struct ExtraValue {
  std::string name, text;
  bool isText = false;
  std::string json() const;
};
// The knobs' turns and words, the backlash, the target, the pole and the air, the spread.
std::vector<ExtraValue> extraValues(const align::Alignment& alignment, const AlignExtras& extras);

// The arc-minute words of each knob: with backlash where that knob's figure is not known
// (where it is, its turns carry the backlash).
std::string altitudeWords(const align::Alignment& alignment, const AlignExtras& extras);
std::string azimuthWords(const align::Alignment& alignment, bool southern, const AlignExtras& extras);

}  // namespace kov
