#pragma once
// Reducing a value into [0, n) the way every time and angle of the program is reduced.
#include <cmath>

namespace kov {

// pi/180 in single precision; every degree-to-radian conversion uses it.
inline constexpr float degToRad = 0.017453292f;

// x - n * floor(x / n), in single precision.
inline float reduceInto(float x, float n) {
  float r = x - n * std::floor(x / n);
  // A value just below 0 rounds up to n itself.
  if (r >= n) r -= n;
  return r;
}

}  // namespace kov
