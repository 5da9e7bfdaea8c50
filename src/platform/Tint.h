#pragma once
// The colours of the screen by day, or as a dim red for eyes adapted to the dark.
#include "platform/Graphics.h"

namespace kov {

enum class Tint { day, night };

// The colour as shown under the tint. Day: unchanged. Night: a red whose brightness
// follows the colour's lightness (CIE L*), so that the order of lightness is kept and
// black stays black; green and blue stay 0. Pure yellow (the star marker's colour) and
// anything lighter take the full night red, so no white text outshines the marker.
Rgb tinted(Rgb day, Tint tint);

}  // namespace kov
