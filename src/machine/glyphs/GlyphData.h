#pragma once
// The pattern table written by glyphgen at build time.
#include <cstddef>
#include <cstdint>

namespace kov::glyphdata {

// Half-width codes 0x00..0xFF, 16 rows of 8 dots; codes that are no character hold the
// replacement pattern.
extern const std::uint8_t kHalfWidth[256][16];
// JIS code 0x2121..0x7E7E (row-major, 94 x 94) -> pattern number; 0 is the replacement.
extern const std::uint16_t kFullIndex[94 * 94];
extern const std::size_t kFullCount;
// 16 rows of 16 dots, two bytes a row, left byte first.
extern const std::uint8_t kFullWidth[][32];

}  // namespace kov::glyphdata
