#include "machine/Glyphs.h"

#include "GlyphData.h"

namespace kov {

CharacterPattern readCharacterPattern(std::uint16_t code) {
  CharacterPattern p;
  if ((code & 0xFF00) == 0x8000) {
    const std::uint8_t* rows = glyphdata::kHalfWidth[code & 0xFF];
    for (int r = 0; r < 16; ++r) p.rows[r][0] = rows[r];
    return p;
  }
  p.widthBytes = 2;
  const int row = code >> 8, col = code & 0xFF;
  std::size_t n = 0;
  if (row >= 0x21 && row <= 0x7E && col >= 0x21 && col <= 0x7E) n = glyphdata::kFullIndex[(row - 0x21) * 94 + (col - 0x21)];
  if (n >= glyphdata::kFullCount) n = 0;
  const std::uint8_t* rows = glyphdata::kFullWidth[n];
  for (int r = 0; r < 16; ++r) {
    p.rows[r][0] = rows[r * 2];
    p.rows[r][1] = rows[r * 2 + 1];
  }
  return p;
}

}  // namespace kov
