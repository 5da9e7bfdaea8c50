#pragma once
// Pictures of drawing colours as DEC sixel images.
#include <array>
#include <cstdint>
#include <string>

#include "machine/Graphics.h"

namespace kov {

// Appends one sixel image (DCS ... ST) of width x height pixels, one drawing colour (0..15)
// a pixel, row by row. Only the colours that occur get a colour register; every pixel is
// painted, so the image covers whatever stood under it.
void appendSixel(std::string& out, const std::uint8_t* pixels, int width, int height,
                 const std::array<Rgb, 16>& colours);

}  // namespace kov
