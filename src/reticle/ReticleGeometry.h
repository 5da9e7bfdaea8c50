#pragma once
// The reticle's precomputed geometry in its logical drawing space (x right, y up).
#include <array>
#include <cstdint>

#include "astro/Reduce.h"  // degToRad

namespace kov {

struct TickMark {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct ReticleGeometry {
  std::array<float, 2> unitsPerArcmin{};
  float centreX = 0, centreY = 0;
  float bandOuterRadius = 0, bandMiddleRadius = 0, bandInnerRadius = 0;
  float southRingRadius = 0;
  std::int16_t hourTickCount = 0, fineTickCount = 0;
  // Radial tables, numbered 1..count as index 0..count-1.
  std::array<TickMark, 24> bandOuterHourTicks{};
  std::array<TickMark, 24> bandInnerHourTicks{};
  std::array<TickMark, 72> bandOuterFineTicks{};
  std::array<TickMark, 72> bandInnerFineTicks{};
  std::array<TickMark, 24> southRingHourTicks{};
  std::array<TickMark, 72> southRingFineTicks{};
  // [axis 1..4 as 0..3][mark 1..4 as 0..3]
  std::array<std::array<TickMark, 4>, 4> yearTicks{};
  // [axis 1..4 as 0..3][mark 0..6]
  std::array<std::array<TickMark, 7>, 4> southScaleTicks{};
};

ReticleGeometry buildReticleGeometry();

}  // namespace kov
