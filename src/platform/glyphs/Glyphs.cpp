#include "platform/Glyphs.h"

namespace kov {
CharacterPattern readCharacterPattern(std::uint16_t code) {
  CharacterPattern p;
  p.widthBytes = (code & 0xFF00) == 0x8000 ? 1 : 2;
  return p;
}
}  // namespace kov
