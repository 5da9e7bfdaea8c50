#pragma once
// What the alignment asks of a plate solver: a frame and the hints that narrow the search,
// a solution or the reason why there is none.
#include "records/FrameImage.h"
#include "records/PlateSolution.h"

namespace kov {

struct SolveHints {
  double scaleArcsecPerPixel = 0;  // 0: unknown (a much slower search)
  double scaleTolerance = 0.1;     // the search takes the scale within this fraction
  bool hasPosition = true;
  double raDeg = 0, decDeg = 90;   // where to search: the pole of the site's hemisphere
  double radiusDeg = 20;
  double cpuLimitSeconds = 20;     // the solver gives up after this much CPU time
};

class PlateSolver {
 public:
  virtual ~PlateSolver() = default;
  // Never throws for a frame that does not solve: `solved` is false and `reason` says why.
  virtual SolvedFrame solve(const FrameImage& frame, const SolveHints& hints) = 0;
  // From another thread: a solve under way, and every later one, gives up at once (at the
  // end of the run).
  virtual void interrupt() {}
};

}  // namespace kov
