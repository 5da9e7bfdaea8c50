#include "machine/Tint.h"

#include <algorithm>
#include <cmath>

namespace kov {

namespace {

double linear(std::uint8_t encoded) {
  const double c = encoded / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIE L* (0..100) of an sRGB colour.
double lightness(Rgb c) {
  const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  return y <= 216.0 / 24389.0 ? y * 24389.0 / 27.0 : 116.0 * std::cbrt(y) - 16.0;
}

// The night red grows with the square of the lightness: the large mid-lightness areas
// (the finder's disc) stay dim while the marker and the figures stand out.
std::uint8_t nightRed(Rgb c) {
  static const double full = lightness(Rgb{255, 255, 0});
  if (c == Rgb{}) return 0;
  const double share = std::min(1.0, lightness(c) / full);
  // A colour that is not black never becomes black.
  return static_cast<std::uint8_t>(std::clamp(std::lround(255.0 * share * share), 1L, 255L));
}

constexpr double kTextTop = 228.0;

std::uint8_t nightTextRed(Rgb c) {
  if (c == Rgb{}) return 0;
  const double share = std::min(1.0, lightness(c) / 100.0);
  return static_cast<std::uint8_t>(std::clamp(std::lround(kTextTop * std::sqrt(share)), 1L, static_cast<long>(kTextTop)));
}

}  // namespace

Rgb tinted(Rgb day, Tint tint) {
  if (tint == Tint::day) return day;
  return Rgb{nightRed(day), 0, 0};
}

Rgb tintedText(Rgb day, Tint tint) {
  if (tint == Tint::day) return day;
  return Rgb{nightTextRed(day), 0, 0};
}

}  // namespace kov
