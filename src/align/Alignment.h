#pragma once
// Where the polar axis points against the pole of date, from solved frames.
#include <string>
#include <vector>

#include "records/PlateSolution.h"
#include "align/AxisFit.h"
#include "align/Horizon.h"

namespace kov::align {

struct AlignmentError {
  double altitudeArcmin = 0;  // the axis's observed altitude minus the pole's: positive, the axis is too high
  // The azimuth difference (axis minus pole, azimuth from north through east) times
  // cos(pole's altitude): positive, the axis is east of the northern pole, or west of the
  // southern one (whose azimuth grows towards west).
  double azimuthArcmin = 0;
  double totalArcmin = 0;     // the angle between the axis and the pole
};

struct Alignment {
  bool measured = false;
  std::string reason;          // why not
  double referenceUnixSeconds = 0;
  Vector3 axis{};              // horizon frame
  double axisRaDeg = 0, axisDecDeg = 0;  // ICRS: the catalogue place seen on the axis at the reference instant
  double axisAzDeg = 0, axisAltDeg = 0;  // observed
  double poleAzDeg = 0, poleAltDeg = 0;  // the place of the CIP, refracted or not as the site chooses
  AlignmentError error;
  double largestTurnDeg = 0;
  double residualArcsec = 0;
  double uncertaintyArcmin = 0;  // one sigma of the axis's direction (AxisFit)
  int framesUsed = 0;
  std::vector<std::string> warnings;  // what to know of a measurement (English, as the read-outs give it)
};

// The error of an axis given in the horizon frame against the observed pole.
AlignmentError errorAgainstPole(const Vector3& axis, const Vector3& pole);

// The axis from the solved frames among `frames` (two or more at different RA turns),
// compared with the pole at the reference instant (the latest frame's when 0).
Alignment measureAlignment(const AlignSite& site, const std::vector<SolvedFrame>& frames, bool refraction = true,
                           double referenceUnixSeconds = 0);

// Fills in the place and error of an axis known in the horizon frame, at an instant.
void describeAxis(const AlignSite& site, const Vector3& axis, double unixSeconds, bool refraction, Alignment& out);

// Whether an azimuth error puts the axis east of the pole (then it must move west).
bool axisEastOfPole(double azimuthErrorArcmin, bool southern);

// The uncertainty of the axis that needs no larger turn, without a target of the user's.
constexpr double kUncertaintyTargetArcmin = 1.0;

// When the axis is less certain than the target (a narrow field far from the axis, turned
// a little), the request for a larger turn, in the read-outs' English words; empty when it
// is certain enough or not measured.
std::string largerTurnAdvice(const Alignment& alignment, double targetArcmin = kUncertaintyTargetArcmin);

// What to turn, in the read-outs' English words (UTF-8): "raise 4.2′" or "lower …" for
// the altitude knob, "move east 1.7′" or "move west …" for the azimuth knob. The screen
// writes its own, in the language of the run.
std::string altitudeAdvice(double altitudeErrorArcmin);
std::string azimuthAdvice(double azimuthErrorArcmin, bool southern);
// The same with backlash: every adjustment ends raising the axis, or moving it towards a
// larger azimuth error (east in the north, west in the south); one the other way goes past
// the pole by the backlash and comes back, "lower 6.2′, then raise 2.0′". No backlash:
// the words above.
std::string altitudeAdvice(double altitudeErrorArcmin, double backlashArcmin);
std::string azimuthAdvice(double azimuthErrorArcmin, bool southern, double backlashArcmin);

}  // namespace kov::align
