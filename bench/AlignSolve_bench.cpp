// The alignment's figures: one 1280 x 960 frame solved by solve-field with the scale and
// position hints (wall-clock time, the child process included), the axis from two solved
// frames, and one live update's computation after the solve (the axis carried with the
// frame).
#include <benchmark/benchmark.h>

#include "align/AlignSession.h"
#include "align/Alignment.h"
#include "host/solver/AstrometrySolver.h"
#include "support/SyntheticSky.h"

namespace {

const kov::align::AlignSite kSite{140.25778, 37.72, 1580};
constexpr double kT0 = 1798203600;

kov::SolveHints hints() {
  kov::SolveHints h;
  h.scaleArcsecPerPixel = 20;
  h.decDeg = 90;
  h.radiusDeg = 15;
  h.cpuLimitSeconds = 20;
  return h;
}

struct Frames {
  kov::FrameImage first, second;
  kov::SolvedFrame solvedFirst, solvedSecond;
  Frames() {
    const kov::aligntest::Mount mount{kSite, 20, -10};
    const kov::aligntest::Camera camera;  // 1280 x 960, 20"/pixel
    const auto stars = kov::aligntest::loadStars(false);
    first = kov::aligntest::renderFrame(stars, mount, camera, kT0, 0, 1);
    second = kov::aligntest::renderFrame(stars, mount, camera, kT0 + 30, 60, 2);
    auto solver = kov::makeAstrometrySolver();
    solvedFirst = solver->solve(first, hints());
    solvedSecond = solver->solve(second, hints());
  }
};

const Frames& frames() {
  static const Frames f;
  return f;
}

void BM_SolveFrame1280x960(benchmark::State& state) {
  const kov::FrameImage& frame = frames().first;
  auto solver = kov::makeAstrometrySolver();
  for (auto _ : state) {
    const kov::SolvedFrame s = solver->solve(frame, hints());
    if (!s.solved) state.SkipWithError(s.reason.c_str());
    benchmark::DoNotOptimize(s.wcs.crval[0]);
  }
}
BENCHMARK(BM_SolveFrame1280x960)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_AxisFromTwoSolvedFrames(benchmark::State& state) {
  const std::vector<kov::SolvedFrame> solved = {frames().solvedFirst, frames().solvedSecond};
  for (auto _ : state) benchmark::DoNotOptimize(kov::align::measureAlignment(kSite, solved).error.totalArcmin);
}
BENCHMARK(BM_AxisFromTwoSolvedFrames)->Unit(benchmark::kMicrosecond);

void BM_LiveUpdateAfterTheSolve(benchmark::State& state) {
  kov::align::AlignSession session(kSite, true);
  session.add(frames().solvedFirst);
  session.add(frames().solvedSecond);
  for (auto _ : state) {
    session.add(frames().solvedSecond);
    benchmark::DoNotOptimize(session.alignment()->error.totalArcmin);
  }
}
BENCHMARK(BM_LiveUpdateAfterTheSolve)->Unit(benchmark::kMicrosecond);

}  // namespace
