#pragma once
// The chosen site as the computations use it.
#include <cstdint>
#include <string>

namespace kov {

struct ActiveSite {
  std::string name;
  std::string lonLetter;
  std::int16_t lonDeg = 0, lonMin = 0, lonSec = 0;
  std::string latLetter;
  std::int16_t latDeg = 0, latMin = 0, latSec = 0;
  std::int16_t elevation = 0;
  std::int32_t utOffsetMinutes = 0;  // zone time minus UT (540 under -t)
  float longitude = 0;  // degrees, east positive
  float latitude = 0;   // degrees, magnitude
  std::int16_t southern = 0;
};

}  // namespace kov
