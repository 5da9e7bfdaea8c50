#include "reticle/ReticleGeometry.h"

#include <cmath>
#include <cstddef>

namespace kov {

namespace {

// Entry i (1..N, stored at i-1) lies i * step degrees clockwise on the screen from +x;
// the first end is on the circle of radius rFrom, the free end at radius rTo.
template <std::size_t N>
void fillRadialTable(std::array<TickMark, N>& table, float cx, float cy, float step, float rFrom, float rTo) {
  for (std::size_t k = 0; k < N; ++k) {
    const float i = static_cast<float>(k + 1);
    const float t = (i * step) * degToRad;
    const float c = std::cos(t), s = std::sin(t);
    table[k] = TickMark{cx + rFrom * c, cy - rFrom * s, cx + rTo * c, cy - rTo * s};
  }
}

}  // namespace

ReticleGeometry buildReticleGeometry() {
  ReticleGeometry g;
  g.unitsPerArcmin = {3.75f, 3.68f};
  g.centreX = 199;
  g.centreY = 199;
  g.bandOuterRadius = 180;
  g.bandMiddleRadius = 165;
  g.bandInnerRadius = 150;
  g.southRingRadius = 217;
  g.hourTickCount = 24;
  g.fineTickCount = 72;

  const float cx = g.centreX, cy = g.centreY;
  const float width = g.bandOuterRadius - g.bandInnerRadius;
  const float hourLength = width / 3, fineLength = width / 6;
  const float hourStep = 360.0f / static_cast<float>(g.hourTickCount);
  const float fineStep = 360.0f / static_cast<float>(g.fineTickCount);

  fillRadialTable(g.bandOuterHourTicks, cx, cy, hourStep, g.bandOuterRadius, g.bandOuterRadius + hourLength);
  fillRadialTable(g.bandInnerHourTicks, cx, cy, hourStep, g.bandInnerRadius, g.bandInnerRadius - hourLength);
  fillRadialTable(g.bandOuterFineTicks, cx, cy, fineStep, g.bandOuterRadius, g.bandOuterRadius + fineLength);
  fillRadialTable(g.bandInnerFineTicks, cx, cy, fineStep, g.bandInnerRadius, g.bandInnerRadius - fineLength);
  fillRadialTable(g.southRingHourTicks, cx, cy, hourStep, g.southRingRadius, g.southRingRadius - hourLength);
  fillRadialTable(g.southRingFineTicks, cx, cy, fineStep, g.southRingRadius, g.southRingRadius - fineLength);

  // Year marks at 155, 160, 170 and 175: the middle circle stands in for 165.
  for (int i = 1; i <= 4; ++i) {
    const float d = g.bandInnerRadius + 5.0f * static_cast<float>(i) + (i >= 3 ? 5.0f : 0.0f);
    const std::size_t m = static_cast<std::size_t>(i - 1);
    g.yearTicks[0][m] = TickMark{cx + 3, cy + d, cx - 3, cy + d};
    g.yearTicks[1][m] = TickMark{cx + d, cy + 3, cx + d, cy - 3};
    g.yearTicks[2][m] = TickMark{cx + 3, cy - d, cx - 3, cy - d};
    g.yearTicks[3][m] = TickMark{cx - d, cy + 3, cx - d, cy - 3};
  }

  // The step of the southern scale is evaluated left to right with 73.51 in single and
  // 3.686559 and 60 in double precision, and the mark's place is rounded to single last.
  const float ring = g.southRingRadius;
  for (int j = 0; j <= 6; ++j) {
    const double term = static_cast<double>(static_cast<float>(j) * 73.51f) * 3.686559 / 60.0;
    const float up = static_cast<float>(static_cast<double>(cy + ring) + term);
    const float right = static_cast<float>(static_cast<double>(cx + ring) + term);
    const float down = static_cast<float>(static_cast<double>(cy - ring) - term);
    const float left = static_cast<float>(static_cast<double>(cx - ring) - term);
    const std::size_t m = static_cast<std::size_t>(j);
    g.southScaleTicks[0][m] = TickMark{cx - 5, up, cx + 5, up};
    g.southScaleTicks[1][m] = TickMark{right, cy - 5, right, cy + 5};
    g.southScaleTicks[2][m] = TickMark{cx - 5, down, cx + 5, down};
    g.southScaleTicks[3][m] = TickMark{left, cy - 5, left, cy + 5};
  }
  return g;
}

}  // namespace kov
