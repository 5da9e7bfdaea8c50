#pragma once
// The reference star's computed place, as the panels, the reticle and the read-outs take it.
#include <cstdint>

namespace kov {

struct FinderState {
  float raOfDate = 0, decOfDate = 0;  // the star's right ascension and declination of date, degrees
  float polarDistance = 0;            // its distance from the celestial pole, degrees
  float polarDistanceArcmin = 0;      // the same, arcminutes
  float finderAngle = 0;              // the marker's direction on the reticle, degrees from +x towards +y
  float finderHourAngle = 0;          // the hour angle as the finder shows it, hours in [0, 24)
  std::int16_t finderHourAngleH = 0, finderHourAngleM = 0, finderHourAngleS = 0;  // the same, h m s
  float azimuth = 0;                  // degrees from north through east
  std::int16_t azimuthD = 0, azimuthM = 0, azimuthS = 0;  // the same, d m s
  float altitude = 0;                 // degrees above the horizon (refracted under -r)
  std::int16_t altitudeD = 0, altitudeM = 0, altitudeS = 0;  // the same, d m s under one sign
  float markerRadius = 0;             // the marker's distance from the reticle centre, reticle units
  float poleRefraction = 0;           // refraction at the pole's altitude, arcminutes (0 without -r)
};

}  // namespace kov
