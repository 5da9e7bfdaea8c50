#pragma once
// The chosen site as the computations use it.
#include <cstdint>
#include <string>

namespace kov {

struct ActiveSite {
  std::string name;  // Shift-JIS bytes
  std::string utf8Name;  // the name as a UTF-8 site file wrote it; empty: the name's own form
  std::string lonLetter;  // "E" or "W" as stored
  std::int16_t lonDeg = 0, lonMin = 0, lonSec = 0;  // longitude magnitude, d m s
  std::string latLetter;  // "N" or "S" as stored
  std::int16_t latDeg = 0, latMin = 0, latSec = 0;  // latitude magnitude, d m s
  std::int16_t elevation = 0;        // metres above sea level
  std::int32_t utOffsetMinutes = 0;  // zone time minus UT, minutes (540 under -t)
  float longitude = 0;  // degrees, east positive
  float latitude = 0;   // degrees, magnitude
  bool southern = false;  // south of the equator: sigma Octantis is the reference star
};

}  // namespace kov
