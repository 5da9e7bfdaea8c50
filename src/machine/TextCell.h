#pragma once
// One cell of the 80 x 25 text surface, stored the way the text memory holds it:
// a half-width character is its code and a zero second byte; a full-width character
// covers two cells that both carry its JIS code (row byte - 0x20, bit 7 set in the
// right-hand cell, and the column byte).
#include <cstdint>

namespace kov {

constexpr int kTextRows = 25;
constexpr int kTextColumns = 80;

namespace attr {
constexpr std::uint8_t visible = 0x01;
constexpr std::uint8_t blink = 0x02;
constexpr std::uint8_t reverse = 0x04;
}  // namespace attr

// Text colour numbers 0..7 are black, blue, green, cyan, red, magenta, yellow, white
// (bit 0 blue, bit 1 green, bit 2 red); +8 reverse, +16 blink. The attribute byte holds
// blue, red and green in bits 5, 6 and 7.
constexpr std::uint8_t attributeForColour(int colour) {
  return static_cast<std::uint8_t>(((colour & 1) << 5) | (((colour >> 2) & 1) << 6) |
                                   (((colour >> 1) & 1) << 7) | ((colour & 8) ? attr::reverse : 0) |
                                   ((colour & 16) ? attr::blink : 0) | attr::visible);
}
// The text colour number 0..7 of an attribute byte.
constexpr int colourOfAttribute(std::uint8_t a) {
  return ((a >> 5) & 1) | (((a >> 7) & 1) << 1) | (((a >> 6) & 1) << 2);
}

struct TextCell {
  std::uint8_t code = 0x20;
  std::uint8_t code2 = 0;
  std::uint8_t attribute = attributeForColour(7);

  constexpr bool fullWidth() const { return code2 != 0; }
  constexpr bool rightHalf() const { return fullWidth() && (code & 0x80) != 0; }
  // JIS X 0208 code (0x2121..0x7E7E) of a full-width cell.
  constexpr std::uint16_t jis() const {
    return static_cast<std::uint16_t>((((code & 0x7F) + 0x20) << 8) | code2);
  }
  constexpr bool reversed() const { return (attribute & attr::reverse) != 0; }
  constexpr bool blinking() const { return (attribute & attr::blink) != 0; }
  // A cell through which the graphics show: a blank, half- or full-width, not reversed.
  constexpr bool transparent() const {
    return !reversed() && ((!fullWidth() && code == 0x20) || (fullWidth() && jis() == 0x2121));
  }
  friend constexpr bool operator==(const TextCell&, const TextCell&) = default;
};

}  // namespace kov
