// One change of the browser view: the screen composed again where it changed, compared
// with the last frame, and the changed rectangles encoded as PNG in one server-sent event
// (once for every viewer); and the whole picture that a new viewer gets.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/web/FrameFeed.h"
#include "support/ScriptedPlatform.h"

namespace {

// The program on the scripted platform, stopped in its graphic cycle.
std::unique_ptr<kov::test::ScriptedPlatform> graphicDisplay() {
  auto sp = std::make_unique<kov::test::ScriptedPlatform>();
  sp->clock.set(2024, 3, 20, 21, 30, 0);
  sp->frontEnd.refreshLimit = 5;
  kov::test::runScripted(*sp, "");
  return sp;
}

// The running program with its clock a second further at every refresh: each refresh
// is a change of the clock's seconds and of the marker's place.
void WebFrameChange(benchmark::State& state) {
  auto sp = std::make_unique<kov::test::ScriptedPlatform>();
  sp->clock.set(2024, 3, 20, 21, 30, 0);
  sp->frontEnd.secondsPerRefresh = 1;
  auto feed = std::make_unique<kov::web::FrameFeed>();
  std::size_t bytes = 0, changes = 0;
  bool timing = false;
  sp->frontEnd.onRefresh = [&](kov::Console& console, long n) {
    if (n < 10) {  // the title and the start-up
      feed->publish(console, true);
      return;
    }
    if (timing) state.ResumeTiming();
    if (!state.KeepRunning()) throw kov::test::ScriptStop{};
    if (feed->publish(console, true)) {
      bytes += feed->latest()->changeMessage(kov::Tint::day).size();
      ++changes;
    }
    state.PauseTiming();
    timing = true;
  };
  kov::test::runScripted(*sp, "");
  state.counters["event_bytes"] = changes ? static_cast<double>(bytes) / static_cast<double>(changes) : 0;
  state.counters["changed"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
}
BENCHMARK(WebFrameChange)->Unit(benchmark::kMicrosecond);

void WebFrameWhole(benchmark::State& state) {
  const auto a = graphicDisplay();
  std::size_t bytes = 0;
  for (auto _ : state) {
    kov::web::FrameFeed feed;
    feed.publish(a->console, true);
    bytes = feed.latest()->wholeMessage(kov::Tint::day).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["event_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WebFrameWhole)->Unit(benchmark::kMicrosecond);

}  // namespace
