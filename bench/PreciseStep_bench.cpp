// The rigorous star place: its two parts on their own, and the whole numbers-only cycle
// step with the precise model (a new whole second every hundred steps, as at 100 steps a
// second).
#include <benchmark/benchmark.h>

#include "astro/StarModel.h"
#include "astro/TimeScales.h"

namespace {

kov::ActiveSite defaultSite() {
  kov::ActiveSite s;
  s.longitude = 140.258f;
  s.latitude = 37.72f;
  s.elevation = 1580;
  s.utOffsetMinutes = 9 * 60;
  return s;
}

// The rigorous model after the daily computation of 2026-12-20 (13:00 UT).
std::unique_ptr<kov::StarModel> modelAfterItsDay(const kov::ActiveSite& site, bool refraction, kov::TimeState& time,
                                                 kov::FinderState& finder) {
  auto model = kov::makePreciseModel(kov::PreciseConditions{refraction});
  time.mjd = 61394;
  model->daily(site, kov::UtcInstant{61394, 46800.0}, time, finder);
  return model;
}

// Steps within one second: only the Earth's rotation and the horizon.
void PreciseFastPart(benchmark::State& state) {
  const kov::ActiveSite site = defaultSite();
  kov::TimeState time;
  kov::FinderState finder;
  auto model = modelAfterItsDay(site, state.range(0) == 1, time, finder);
  int i = 0;
  for (auto _ : state) {
    const kov::UtcInstant now{61394, 46800.0 + 0.0099 * (i++ % 100)};
    model->step(site, now, 3.75f, time, finder);
    benchmark::DoNotOptimize(finder);
  }
}
BENCHMARK(PreciseFastPart)->Arg(0)->Arg(1)->ArgName("refraction");

// Every step in a new second (state.range(1) seconds on): the full reduction from the
// catalogue each time, its precession-nutation and ephemeris part interpolated between
// its values at the whole hours.
void PreciseFullReduction(benchmark::State& state) {
  const kov::ActiveSite site = defaultSite();
  kov::TimeState time;
  kov::FinderState finder;
  auto model = modelAfterItsDay(site, state.range(0) == 1, time, finder);
  int i = 0;
  for (auto _ : state) {
    const kov::UtcInstant now{61394, static_cast<double>(state.range(1) * i++ % 86400)};
    model->step(site, now, 3.75f, time, finder);
    benchmark::DoNotOptimize(finder);
  }
}
BENCHMARK(PreciseFullReduction)->ArgsProduct({{0, 1}, {1, 60}})->ArgNames({"refraction", "stride_s"});


}  // namespace
