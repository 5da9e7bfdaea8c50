#pragma once
// The colour numbers chosen by the colour or the monochrome set-up.
#include <array>
#include <cstdint>

namespace kov {

// Colour numbers are palette entries 0..15 of the graphics page.
struct ColourScheme {
  std::int16_t colourMode = 3;  // 3: the 4096-colour palette, 0: eight digital colours
  std::int16_t labelColour = 4;
  std::int16_t reticleColour = 0;
  std::int16_t scaleColour = 14;
  std::int16_t discColour = 13;
  std::int16_t discEdgeColour = 13;
  std::int16_t starColour = 6;
};

// Text colour numbers, entries 1 to 20 (index 0 unused).
struct TextColours {
  std::array<std::int16_t, 21> entry{};
  // An entry outside 1..20 reads as white.
  std::int16_t operator[](int n) const { return n >= 1 && n <= 20 ? entry[static_cast<std::size_t>(n)] : 7; }
};

}  // namespace kov
