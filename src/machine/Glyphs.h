#pragma once
// The character generator: 8 x 16 and 16 x 16 dot patterns.
#include <array>
#include <cstdint>

namespace kov {

struct CharacterPattern {
  int widthBytes = 1;  // 1: half-width (8 dots a row), 2: full-width (16 dots)
  // Row r: rows[r][0] is the left (or only) byte, leftmost dot in bit 7.
  std::array<std::array<std::uint8_t, 2>, 16> rows{};
};

// code: 0x80nn for the half-width character nn, otherwise a JIS X 0208 code.
// Unknown characters give a replacement pattern.
CharacterPattern readCharacterPattern(std::uint16_t code);

}  // namespace kov
