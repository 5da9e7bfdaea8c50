// One frame of the window: the 640 x 400 picture composed from the display page and the
// text plane of the running graphic display.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/Composition.h"
#include "support/ScriptedPlatform.h"

namespace {

// The program on the scripted platform, stopped in its graphic cycle.
std::unique_ptr<kov::test::ScriptedPlatform> graphicDisplay() {
  auto sp = std::make_unique<kov::test::ScriptedPlatform>();
  sp->clock.setZone(kov::test::kJst, 2024, 3, 20, 21, 30, 0);
  sp->frontEnd.refreshLimit = 5;
  kov::test::runScripted(*sp, "");
  return sp;
}

void ComposeWindowFrame(benchmark::State& state) {
  const auto sp = graphicDisplay();
  std::vector<std::uint8_t> rgb;
  for (auto _ : state) {
    kov::composeScreen(sp->console, true, rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(ComposeWindowFrame)->Unit(benchmark::kMicrosecond);

// What a refresh of the window costs when the picture did not change (the usual case):
// the composer only compares.
void ComposerUnchangedFrame(benchmark::State& state) {
  const auto sp = graphicDisplay();
  auto composer = std::make_unique<kov::ScreenComposer>();
  composer->update(sp->console.text(), sp->console.graphics(), true);
  for (auto _ : state) benchmark::DoNotOptimize(composer->update(sp->console.text(), sp->console.graphics(), true));
}
BENCHMARK(ComposerUnchangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
