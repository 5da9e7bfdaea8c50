#pragma once
// Reducing a value into [0, n) the way every time and angle of the program is reduced.
#include <cmath>

namespace kov {

// x - n * floor(x / n), in single precision.
inline float reduceInto(float x, float n) {
  float r = x - n * std::floor(x / n);
  // A value just below 0 rounds up to n itself.
  if (r >= n) r -= n;
  return r;
}

}  // namespace kov
