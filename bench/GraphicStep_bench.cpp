// The marker's share of a graphic cycle step: put back the old square, copy the new
// one, draw the circle; and the same with the page selection and the view of a step.
#include <memory>

#include <benchmark/benchmark.h>

#include "machine/Console.h"
#include "reticle/ReticleDrawing.h"
#include "control/Program.h"
#include "support/ScriptedPlatform.h"

namespace {

struct MarkerScene {
  kov::Console console;
  kov::ReticleGeometry geometry = kov::buildReticleGeometry();
  kov::ColourScheme scheme;
  kov::ActiveSite site;
  kov::Settings settings;
  kov::FinderState finder;
  kov::MarkerSlots slots;

  MarkerScene() {
    settings.starSize = 5;
    finder.markerRadius = 165;
    finder.finderAngle = 90;
    kov::drawReticle(console, false, geometry, scheme);
  }
  void turn() {
    finder.finderAngle += 0.01f;
    if (finder.finderAngle >= 360) finder.finderAngle -= 360;
  }
};

void StarMarkerPass(benchmark::State& state) {
  MarkerScene s;
  s.console.gfxSelectPages(0, 1);
  kov::setReticleView(s.console);
  for (auto _ : state) {
    s.turn();
    kov::drawStarMarker(s.console, s.slots, s.finder, s.site, s.geometry, s.settings, s.scheme);
    benchmark::DoNotOptimize(s.slots[0].saveX);
  }
}
BENCHMARK(StarMarkerPass);

void StarMarkerStepOnAlternatePages(benchmark::State& state) {
  MarkerScene s;
  int page = 0;
  for (auto _ : state) {
    s.console.gfxSelectPages(page, 1 - page);
    kov::setReticleView(s.console);
    s.turn();
    kov::drawStarMarker(s.console, s.slots, s.finder, s.site, s.geometry, s.settings, s.scheme);
    benchmark::DoNotOptimize(s.slots[static_cast<std::size_t>(page)].saveX);
    page = 1 - page;
  }
}
BENCHMARK(StarMarkerStepOnAlternatePages);

void ReticleBothPages(benchmark::State& state) {
  MarkerScene s;
  for (auto _ : state) {
    kov::drawReticle(s.console, false, s.geometry, s.scheme);
    benchmark::DoNotOptimize(s.console.graphics().pages[0][0]);
  }
}
BENCHMARK(ReticleBothPages)->Unit(benchmark::kMicrosecond);

// Whole graphic cycle steps on alternate pages.
void runWholeGraphicSteps(benchmark::State& state, kov::Program& program, kov::test::ScriptedPlatform& sp) {
  int page = 0;
  for (auto _ : state) {
    sp.console.gfxSelectPages(page, 1 - page);
    benchmark::DoNotOptimize(kov::graphicCycleStep(program, sp.platform));
    page = 1 - page;
  }
}

// A whole step of the graphic cycle on the scripted platform, the clock running at
// a hundredth of a second per step: times, finder, marker, panel values, keys.
void WholeGraphicStep(benchmark::State& state) {
  kov::test::ScriptedPlatform sp;
  sp.clock.setZone(kov::test::kJst, 2024, 3, 20, 21, 0, 0);
  sp.frontEnd.refreshLimit = 1L << 60;
  sp.frontEnd.secondsPerRefresh = 0.01;
  auto program = std::make_unique<kov::Program>();
  kov::startUp(*program, sp.platform, "-s5");
  kov::dailyComputation(*program, sp.platform);
  runWholeGraphicSteps(state, *program, sp);
}
BENCHMARK(WholeGraphicStep);

// The same step with each reticle chosen by --reticle, in one run so that the new ones
// compare with the original (0 original, 1 clock, 2 stars).
void WholeGraphicStepReticle(benchmark::State& state) {
  kov::test::ScriptedPlatform sp;
  sp.clock.setZone(kov::test::kJst, 2024, 3, 20, 21, 0, 0);
  sp.frontEnd.refreshLimit = 1L << 60;
  sp.frontEnd.secondsPerRefresh = 0.01;
  kov::LongOptions options;
  static const char* const kNames[] = {"original", "clock", "stars"};
  options.reticle = kNames[state.range(0)];
  options.reticleGiven = true;
  auto program = std::make_unique<kov::Program>();
  kov::startUp(*program, sp.platform, "-s5", options);
  kov::dailyComputation(*program, sp.platform);
  runWholeGraphicSteps(state, *program, sp);
}
BENCHMARK(WholeGraphicStepReticle)->ArgName("reticle")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
