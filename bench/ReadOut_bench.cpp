// The read-out: one instant's values (the daily computation and a cycle step) named and
// printed, as --table does for every line.
#include <memory>

#include <benchmark/benchmark.h>

#include "records/Calendar.h"
#include "control/ReadOut.h"
#include "support/ScriptedPlatform.h"

namespace {

void ReadOutLine(benchmark::State& state) {
  kov::test::ScriptedPlatform sp;
  sp.console.setFrontEnd(nullptr);
  auto program = std::make_unique<kov::Program>();
  kov::startUp(*program, sp.platform, "");
  std::int64_t zone = kov::daysFromCivil(2026, 12, 21) * 86400 + 18 * 3600;
  const bool json = state.range(0) == 1;
  for (auto _ : state) {
    const kov::ReadOutRecord record = kov::readOutAt(*program, zone, 0);
    benchmark::DoNotOptimize(json ? kov::asJson(record) : kov::asCsvRow(record));
    zone += 60;
  }
}
BENCHMARK(ReadOutLine)->Arg(0)->Arg(1)->ArgName("json")->Unit(benchmark::kMicrosecond);

}  // namespace
