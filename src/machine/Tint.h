#pragma once
// The colours of the screen by day, or as a dim red for eyes adapted to the dark.
#include "machine/Graphics.h"

namespace kov {

enum class Tint { day, night };

// A graphics colour as shown under the tint. Day: unchanged. Night: a red whose brightness
// grows with the square of the colour's lightness (CIE L*), so that the order of lightness
// is kept, black stays black and large areas stay dim; green and blue stay 0. Pure yellow
// (the star marker's colour) and anything lighter take the full night red, 255.
Rgb tinted(Rgb day, Tint tint);

// A text colour as shown under the tint. Night: red 228 x sqrt(L* / 100), green and blue 0,
// black stays black. The flatter curve keeps text legible over the dim filled graphics
// (red text over the finder's disc stays near 2 : 1), and its top stays below the
// marker's full red.
Rgb tintedText(Rgb day, Tint tint);

}  // namespace kov
