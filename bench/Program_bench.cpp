// Whole-program figures on the scripted platform: start-up to the first panel with a
// 300-site file, and one numbers-only cycle step.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "records/ProgramEnd.h"
#include "control/Program.h"
#include "support/ScriptedPlatform.h"

namespace {

std::string threeHundredSites() {
  std::string file;
  char line[96];
  for (int i = 1; i <= 300; ++i) {
    std::snprintf(line, sizeof line, "Site%03d,%d.%03dE,%d.%03dN,%d,+09.00\r\n", i, 120 + i % 30, i, 20 + i % 40, i,
                  i * 3);
    file += line;
  }
  return file;
}

// Start-up, the site loader with 300 sites, the selection screen (RETURN at once), the
// daily computation and the first panel.
void StartUpWith300Sites(benchmark::State& state) {
  const std::string sites = threeHundredSites();
  for (auto _ : state) {
    kov::test::ScriptedPlatform sp;
    sp.files.add("japan.obs", sites);
    sp.frontEnd.onRefresh = [](kov::Console& c, long n) {
      if (n == 1) kov::test::tapKey(c, 0x1C);
    };
    sp.frontEnd.refreshLimit = 3;
    benchmark::DoNotOptimize(kov::test::runScripted(sp, "-n"));
  }
}
BENCHMARK(StartUpWith300Sites)->Unit(benchmark::kMicrosecond);

// With precise:1 the rigorous star place (a new second every 100 steps).
void NumbersOnlyCycleStep(benchmark::State& state) {
  kov::test::ScriptedPlatform sp;
  sp.frontEnd.refreshLimit = 1;
  auto program = std::make_unique<kov::Program>();
  // The options go in through start-up, which takes its record of them from here.
  kov::LongOptions options;
  options.precise = state.range(0) == 1;
  try {
    kov::startUp(*program, sp.platform, "-n", options);
  } catch (...) {
  }
  if (program->setUp.options.precise != options.precise) state.SkipWithError("the model asked for is not in force");
  kov::dailyComputation(*program, sp.platform);
  sp.frontEnd.refreshLimit = 1L << 60;
  sp.frontEnd.secondsPerRefresh = 0.01;
  for (auto _ : state) benchmark::DoNotOptimize(kov::numbersOnlyCycleStep(*program, sp.platform));
}
BENCHMARK(NumbersOnlyCycleStep)->Arg(0)->Arg(1)->ArgName("precise");

void GraphicCycleStep(benchmark::State& state) {
  kov::test::ScriptedPlatform sp;
  auto program = std::make_unique<kov::Program>();
  kov::startUp(*program, sp.platform, "-s3");
  kov::dailyComputation(*program, sp.platform);
  sp.frontEnd.refreshLimit = 1L << 60;
  sp.frontEnd.secondsPerRefresh = 0.01;
  int page = 0;
  for (auto _ : state) {
    sp.console.gfxSelectPages(page, 1 - page);
    page = 1 - page;
    benchmark::DoNotOptimize(kov::graphicCycleStep(*program, sp.platform));
  }
}
BENCHMARK(GraphicCycleStep);

}  // namespace


