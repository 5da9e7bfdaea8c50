#include "astro/Transit.h"

#include <cmath>

namespace kov {

namespace {

// The hour angle still to run to reach `target`, in (0, 360]: a transit happening now is
// the one of the next sidereal day.
double degreesTo(double target, double hourAngleDeg) {
  const double d = target - hourAngleDeg;
  const double r = d - 360.0 * std::floor(d / 360.0);
  return r <= 0.0 ? 360.0 : r;
}

}  // namespace

NextTransits nextTransits(double hourAngleDeg, double degreesPerMinute) {
  return NextTransits{degreesTo(0.0, hourAngleDeg) / degreesPerMinute, degreesTo(180.0, hourAngleDeg) / degreesPerMinute};
}

}  // namespace kov
