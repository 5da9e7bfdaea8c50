#pragma once
// The repeatability of the axis: over the latest adjusting frames in which no knob was
// turned, how far the axis found in each lies from their mean. A camera that slips on its
// bracket or a mount that flexes shows as a spread larger than the error being chased.
#include <deque>
#include <optional>
#include <vector>

#include "records/PlateSolution.h"
#include "align/Horizon.h"
#include "align/Wcs.h"

namespace kov::align {

// The rms angle of unit vectors from their mean direction, arcseconds; none for fewer than two.
std::optional<double> spreadArcsec(const std::vector<Vector3>& axes);

// Frames of one mount state (frame files): the spread of the axes that the first solved
// frame gives with each later one; none for fewer than three solved frames.
std::optional<double> pairSpreadArcsec(const AlignSite& site, const std::vector<SolvedFrame>& frames);

class QuietFrames {
 public:
  // The frames kept, the latest; and the fewest that give a spread.
  static constexpr std::size_t kKept = 8, kFewest = 3;
  // A jump of the axis larger than this, or than half the error, is a knob turned: the
  // frames start again from it.
  static constexpr double kTurnArcmin = 1.0;

  // The axis of an adjusting frame (horizon frame) and the total error it gives.
  void add(const Vector3& axis, double totalErrorArcmin);
  void clear() { axes_.clear(); }
  // The spread of the quiet frames, once there are kFewest of them.
  std::optional<double> spreadArcsec() const;

 private:
  std::deque<Vector3> axes_;
};

// Whether a spread is larger than the error being chased: the target when there is one,
// else the error itself.
bool spreadTooLarge(double spreadArcsec, double totalErrorArcmin, std::optional<double> targetArcmin);

}  // namespace kov::align
