#pragma once
// One observation site and the table of sites.
#include <array>
#include <cstdint>
#include <string>

namespace kov {

struct SiteRecord {
  std::string name;  // at most 30 Shift-JIS bytes
  std::string lonLetter;  // "E" or "W"
  std::int16_t lonDeg = 0, lonMin = 0, lonSec = 0;  // longitude magnitude, d m s
  float lonDecimal = 0;                            // the same, degrees
  std::string latLetter;  // "N" or "S"
  std::int16_t latDeg = 0, latMin = 0, latSec = 0;  // latitude magnitude, d m s
  float latDecimal = 0;                            // the same, degrees
  std::int16_t elevation = 0;        // metres above sea level
  std::int32_t utOffsetMinutes = 0;  // zone time minus UT, minutes
  std::string zoneName;  // a tz-database name written in place of the offset; empty: the offset
  std::string utf8Name;  // the name as a UTF-8 file wrote it (name: its Shift-JIS form); empty: a Shift-JIS file
  // Coordinates typed or received: lonDecimal and latDecimal are the position as given and
  // the computations take them; d m s are rounded to the second for the screen. A site
  // file's record is computed from its d m s.
  bool positionAsGiven = false;
};

constexpr int kSiteLimit = 300;

struct SiteTable {
  std::array<SiteRecord, kSiteLimit + 1> sites{};  // 0: the built-in default site
  std::int16_t count = 0;     // sites read, 1..count
  std::int16_t pageRows = 0;  // rows of the selection list, at most 20
  float usingDefault = 0;     // 1 when no file gave a site and the built-in one is in use
  std::int16_t selected = 0;  // the chosen site's index
  std::string fileRead;       // the file the sites came from, as messages name it; empty: none
  std::string refusal;        // why a file gave no site, one line naming it; empty: none refused
};

}  // namespace kov
