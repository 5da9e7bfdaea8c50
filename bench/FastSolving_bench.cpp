// The faster ways to a frame's solution: one live update with the frame followed by its
// stars (the tracker's own part, and the whole computation from the frame to the axis), and
// a 24-megapixel frame solved binned by solve-field (wall-clock, the child process
// included).
#include <benchmark/benchmark.h>

#include "align/AlignSession.h"
#include "align/StarTracker.h"
#include "control/FastSolving.h"
#include "host/solver/AstrometrySolver.h"
#include "support/SyntheticSky.h"

namespace {

const kov::align::AlignSite kSite{140.25778, 37.72, 1580};
constexpr double kT0 = 1798203600;

kov::SolveHints hints(double scale) {
  kov::SolveHints h;
  h.scaleArcsecPerPixel = scale;
  h.decDeg = 90;
  h.radiusDeg = 15;
  h.cpuLimitSeconds = 20;
  return h;
}

// Two positions solved, then a frame with the knobs turned, as the live screen has them.
struct Live {
  kov::FrameImage first, second, adjusted;
  kov::SolvedFrame solvedFirst, solvedSecond;
  Live() {
    kov::aligntest::Mount mount{kSite, 20, -10};
    const kov::aligntest::Camera camera;  // 1280 x 960, 20"/pixel
    const auto stars = kov::aligntest::loadStars(false);
    first = kov::aligntest::renderFrame(stars, mount, camera, kT0, 0, 1);
    second = kov::aligntest::renderFrame(stars, mount, camera, kT0 + 30, 60, 2);
    mount.altitudeKnobArcmin = -4;
    mount.azimuthKnobArcmin = 3;
    adjusted = kov::aligntest::renderFrame(stars, mount, camera, kT0 + 40, 60, 3);
    auto solver = kov::makeAstrometrySolver();
    solvedFirst = solver->solve(first, hints(20));
    solvedSecond = solver->solve(second, hints(20));
    solvedFirst.unixSeconds = kT0;
    solvedSecond.unixSeconds = kT0 + 30;
  }
};

const Live& live() {
  static const Live l;
  return l;
}

void BM_TrackFrame1280x960(benchmark::State& state) {
  kov::align::StarTracker tracker;
  tracker.setReference(live().second, live().solvedSecond.wcs);
  for (auto _ : state) {
    const kov::align::TrackedFrame t = tracker.track(live().adjusted);
    if (!t.tracked) state.SkipWithError(t.reason.c_str());
    benchmark::DoNotOptimize(t.wcs.crval[0]);
  }
}
BENCHMARK(BM_TrackFrame1280x960)->Unit(benchmark::kMillisecond);

// From the frame to the axis on the screen: followed by the tracking solver, then carried
// by the session.
void BM_TrackedUpdate1280x960(benchmark::State& state) {
  kov::align::AlignSession session(kSite, true);
  session.add(live().solvedFirst);
  session.add(live().solvedSecond);
  // A solver that is never called while the frames can be followed: the second position's
  // solution comes from it once, to be the tracker's reference.
  struct Once final : kov::PlateSolver {
    kov::SolvedFrame solved;
    kov::SolvedFrame solve(const kov::FrameImage&, const kov::SolveHints&) override { return solved; }
  } once;
  once.solved = live().solvedSecond;
  kov::TrackingSolver tracking(once, 1 << 30);
  tracking.solve(live().second, hints(20));
  for (auto _ : state) {
    kov::SolvedFrame s = tracking.solve(live().adjusted, hints(20));
    if (!s.solved) state.SkipWithError(s.reason.c_str());
    s.unixSeconds = kT0 + 40;
    session.add(s);
    benchmark::DoNotOptimize(session.alignment()->error.totalArcmin);
  }
}
BENCHMARK(BM_TrackedUpdate1280x960)->Unit(benchmark::kMillisecond);

void BM_SolveDownsampled6000x4000(benchmark::State& state) {
  const kov::aligntest::Mount mount{kSite, -6.5, 11};
  kov::aligntest::Camera camera;
  camera.width = 6000, camera.height = 4000;
  camera.scaleArcsecPerPixel = 4.5;
  camera.seeingFwhmPixels = 4;
  camera.hotPixels = 400;
  const kov::FrameImage frame =
      kov::aligntest::renderFrame(kov::aligntest::loadStars(false), mount, camera, kT0, 0, 5);
  kov::DownsampledSolver solver(kov::makeAstrometrySolver());
  for (auto _ : state) {
    const kov::SolvedFrame s = solver.solve(frame, hints(4.5));
    if (!s.solved) state.SkipWithError(s.reason.c_str());
    benchmark::DoNotOptimize(s.wcs.crval[0]);
  }
}
BENCHMARK(BM_SolveDownsampled6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
