#pragma once
// Two plate solvers around the real one: frames over two megapixels go to it binned (its
// star extraction takes time with the pixels), and on the live screen the frames between
// its solutions are followed by their stars (a fraction of the time), the real solver
// called again when they cannot be followed or every few frames.
#include <memory>

#include "platform/PlateSolver.h"
#include "align/StarTracker.h"

namespace kov {

class DownsampledSolver final : public PlateSolver {
 public:
  explicit DownsampledSolver(std::unique_ptr<PlateSolver> solver) : solver_(std::move(solver)) {}
  SolvedFrame solve(const FrameImage& frame, const SolveHints& hints) override;
  void interrupt() override { solver_->interrupt(); }

 private:
  std::unique_ptr<PlateSolver> solver_;
};

class TrackingSolver final : public PlateSolver {
 public:
  // fullEvery: the real solver's solution at least every this many frames.
  explicit TrackingSolver(PlateSolver& solver, int fullEvery = 10) : solver_(solver), fullEvery_(fullEvery) {}
  SolvedFrame solve(const FrameImage& frame, const SolveHints& hints) override;
  void interrupt() override { solver_.interrupt(); }

 private:
  PlateSolver& solver_;
  int fullEvery_;
  int sinceFull_ = 0;
  align::StarTracker tracker_;
};

}  // namespace kov
