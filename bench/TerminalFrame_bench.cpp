// One terminal frame: the bytes that bring the terminal up to date after a cycle step,
// timed on their own (the step itself runs outside the measured time).
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "control/Program.h"
#include "host/terminal/TerminalRenderer.h"
#include "support/ScriptedPlatform.h"

namespace {

struct FrameRig {
  explicit FrameRig(const char* options, double secondsPerStep, kov::RenderOptions render = {},
                    const kov::LongOptions& longOptions = {})
      : renderer(render) {
    sp.clock.setZone(kov::test::kJst, 2024, 3, 10, 21, 0, 0);
    sp.frontEnd.clock = &sp.clock;
    program = std::make_unique<kov::Program>();
    kov::startUp(*program, sp.platform, options, longOptions);
    kov::dailyComputation(*program, sp.platform);
    sp.frontEnd.secondsPerRefresh = secondsPerStep;
    sp.frontEnd.refreshLimit = 1L << 60;
    sp.frontEnd.onRefresh = [this](kov::Console& console, long) {
      const auto start = std::chrono::steady_clock::now();
      const std::string frame = renderer.render(console, kov::TerminalSize{});
      lastSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      lastBytes = frame.size();
      benchmark::DoNotOptimize(frame.data());
    };
    renderer.render(sp.console, kov::TerminalSize{});  // the first, full frame
  }
  kov::test::ScriptedPlatform sp;
  std::unique_ptr<kov::Program> program;
  kov::TerminalRenderer renderer;
  double lastSeconds = 0;
  std::size_t lastBytes = 0;
};

constexpr kov::RenderOptions kSixel{.wideAmbiguous = false, .sixel = true, .cellWidth = 8, .cellHeight = 16};

// The bytes of a frame, and what the terminal would get each second if every refresh (60 a
// second) moved the marker (a running kov sends a frame only when the screen changed: about
// one a second).
void countBytes(benchmark::State& state, std::size_t bytes) {
  const double perFrame = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["bytes/frame"] = benchmark::Counter(perFrame);
  state.counters["bytes/s@60"] = benchmark::Counter(perFrame * 60);
}

// Graphic cycle steps on alternate pages, each frame's time and bytes counted.
void runGraphicSteps(benchmark::State& state, FrameRig& rig) {
  int page = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    rig.sp.console.gfxSelectPages(page, 1 - page);
    page = 1 - page;
    kov::graphicCycleStep(*rig.program, rig.sp.platform);
    state.SetIterationTime(rig.lastSeconds);
    bytes += rig.lastBytes;
  }
  countBytes(state, bytes);
}

// The graphic layout, ten minutes of clock per step so that the marker moves every frame;
// braille cells (argument 0) or sixel (argument 1).
void TerminalFrameGraphicMarkerMoved(benchmark::State& state) {
  FrameRig rig("", 600, state.range(0) != 0 ? kSixel : kov::RenderOptions{});
  runGraphicSteps(state, rig);
}
BENCHMARK(TerminalFrameGraphicMarkerMoved)->ArgName("sixel")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same with the star-pattern reticle (--reticle=stars): the reference star with its
// ring and cross and the guide stars move.
void TerminalFrameStarsReticleMarkerMoved(benchmark::State& state) {
  kov::LongOptions options;
  options.reticle = "stars";
  options.reticleGiven = true;
  FrameRig rig("-s3", 600, state.range(0) != 0 ? kSixel : kov::RenderOptions{}, options);
  runGraphicSteps(state, rig);
}
BENCHMARK(TerminalFrameStarsReticleMarkerMoved)->ArgName("sixel")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The numbers-only panel, one second of clock per step.
void TerminalFrameNumbersOnlyClock(benchmark::State& state) {
  FrameRig rig("-n", 1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    kov::numbersOnlyCycleStep(*rig.program, rig.sp.platform);
    state.SetIterationTime(rig.lastSeconds);
    bytes += rig.lastBytes;
  }
  countBytes(state, bytes);
}
BENCHMARK(TerminalFrameNumbersOnlyClock)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first frame of the graphic layout: every cell, the whole reticle.
void TerminalFrameGraphicFull(benchmark::State& state) {
  FrameRig rig("", 0, state.range(0) != 0 ? kSixel : kov::RenderOptions{});
  std::size_t bytes = 0;
  for (auto _ : state) {
    rig.renderer.invalidate();
    const std::string frame = rig.renderer.render(rig.sp.console, kov::TerminalSize{});
    bytes += frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  countBytes(state, bytes);
}
BENCHMARK(TerminalFrameGraphicFull)->ArgName("sixel")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
