#pragma once
// One observation site and the table of sites.
#include <array>
#include <cstdint>
#include <string>

namespace kov {

struct SiteRecord {
  std::string name;  // at most 30 Shift-JIS bytes
  std::string lonLetter;
  std::int16_t lonDeg = 0, lonMin = 0, lonSec = 0;
  float lonDecimal = 0;
  std::string latLetter;
  std::int16_t latDeg = 0, latMin = 0, latSec = 0;
  float latDecimal = 0;
  std::int16_t elevation = 0;
  std::int32_t utOffsetMinutes = 0;  // zone time minus UT
};

constexpr int kSiteLimit = 300;

struct SiteTable {
  std::array<SiteRecord, kSiteLimit + 1> sites{};  // 0: the built-in default site
  std::int16_t count = 0;
  std::int16_t pageRows = 0;
  float usingDefault = 0;
  std::int16_t selected = 0;
};

}  // namespace kov
