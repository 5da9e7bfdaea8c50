// One frame of the window: the 640 x 400 picture composed from the display page and the
// text plane of the running graphic display.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "machine/Composition.h"
#include "support/ScriptedPlatform.h"
#ifdef KOV_HAVE_WINDOW
#include "machine/PictureScaler.h"
#endif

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

void ComposeNightWindowFrame(benchmark::State& state) {
  const auto sp = graphicDisplay();
  std::vector<std::uint8_t> rgb;
  for (auto _ : state) {
    kov::composeScreen(sp->console, true, rgb, kov::Tint::night);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(ComposeNightWindowFrame)->Unit(benchmark::kMicrosecond);

// What a refresh of the window costs when the picture did not change (the usual case):
// the composer only compares.
void ComposerUnchangedFrame(benchmark::State& state) {
  const auto sp = graphicDisplay();
  auto composer = std::make_unique<kov::ScreenComposer>();
  composer->update(sp->console.text(), sp->console.graphics(), true);
  for (auto _ : state) benchmark::DoNotOptimize(composer->update(sp->console.text(), sp->console.graphics(), true));
}
BENCHMARK(ComposerUnchangedFrame)->Unit(benchmark::kMicrosecond);

#ifdef KOV_HAVE_WINDOW
// The picture averaged to a window that is not a whole multiple of it: all of it (the day
// and the night picture in turn, as after F9), or what changes each second (two digits
// of the clock, 16 x 16 dots in two text rows).
void ScaleWholePicture(benchmark::State& state) {
  const auto sp = graphicDisplay();
  std::vector<std::uint8_t> day, night;
  kov::composeScreen(sp->console, true, day);
  kov::composeScreen(sp->console, true, night, kov::Tint::night);
  kov::PictureScaler scaler;
  scaler.setSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    benchmark::DoNotOptimize(scaler.update(odd ? night : day, 0, kov::kScreenHeight));
  }
}
BENCHMARK(ScaleWholePicture)->Args({614, 384})->Args({1100, 687})->Args({1728, 1080})->Unit(benchmark::kMicrosecond);

void ScaleTheSecondsDigits(benchmark::State& state) {
  const auto sp = graphicDisplay();
  std::vector<std::uint8_t> rgb;
  kov::composeScreen(sp->console, true, rgb);
  kov::PictureScaler scaler;
  scaler.setSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  scaler.update(rgb, 0, kov::kScreenHeight);
  for (auto _ : state) {
    for (const int row : {8, 22})
      for (int y = row * 16; y < row * 16 + 16; ++y)
        for (std::size_t i = (static_cast<std::size_t>(y) * kov::kScreenWidth + 560) * 3; i < (static_cast<std::size_t>(y) * kov::kScreenWidth + 576) * 3; ++i)
          rgb[i] = static_cast<std::uint8_t>(~rgb[i]);
    benchmark::DoNotOptimize(scaler.update(rgb, 8 * 16, 9 * 16));
    benchmark::DoNotOptimize(scaler.update(rgb, 22 * 16, 23 * 16));
  }
}
BENCHMARK(ScaleTheSecondsDigits)->Args({614, 384})->Args({1100, 687})->Args({1728, 1080})->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
