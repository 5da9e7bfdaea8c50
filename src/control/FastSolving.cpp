#include "control/FastSolving.h"

#include <chrono>

#include "align/Downsample.h"

namespace kov {

SolvedFrame DownsampledSolver::solve(const FrameImage& frame, const SolveHints& hints) {
  const int k = align::binningFor(frame.width, frame.height);
  if (k == 1) return solver_->solve(frame, hints);
  SolveHints coarser = hints;
  coarser.scaleArcsecPerPixel *= k;
  SolvedFrame solved = solver_->solve(align::binned(frame, k), coarser);
  if (solved.solved) solved.wcs = align::unbinned(solved.wcs, k, frame.width, frame.height);
  solved.name = frame.name;
  return solved;
}

SolvedFrame TrackingSolver::solve(const FrameImage& frame, const SolveHints& hints) {
  if (tracker_.hasReference() && sinceFull_ < fullEvery_) {
    const auto started = std::chrono::steady_clock::now();
    const align::TrackedFrame t = tracker_.track(frame);
    if (t.tracked) {
      ++sinceFull_;
      SolvedFrame out;
      out.name = frame.name;
      out.unixSeconds = frame.unixSeconds;
      out.solved = true;
      out.wcs = t.wcs;
      out.starsFound = t.stars;
      out.solveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      return out;
    }
  }
  SolvedFrame solved = solver_.solve(frame, hints);
  sinceFull_ = 0;
  if (solved.solved)
    tracker_.setReference(frame, solved.wcs);
  else
    tracker_.clear();
  return solved;
}

}  // namespace kov
