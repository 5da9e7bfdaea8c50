#pragma once
// The reference star's computed place.
#include <cstdint>

namespace kov {

struct FinderState {
  float raOfDate = 0, decOfDate = 0;
  float polarDistance = 0, polarDistanceArcmin = 0;
  float finderAngle = 0;
  float finderHourAngle = 0;
  std::int16_t finderHourAngleH = 0, finderHourAngleM = 0, finderHourAngleS = 0;
  float azimuth = 0;
  std::int16_t azimuthD = 0, azimuthM = 0, azimuthS = 0;
  float altitude = 0;
  std::int16_t altitudeD = 0, altitudeM = 0, altitudeS = 0;
  float markerRadius = 0;
  float poleRefraction = 0;
};

}  // namespace kov
