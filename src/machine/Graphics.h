#pragma once
// The graphics plane: two pages of 640 x 400 four-bit pixels, the palette and the
// colour mode, the viewport (clipping, in pixels) and the window (logical coordinates,
// y upward, mapped onto the viewport).
#include <array>
#include <cstdint>
#include <vector>

namespace kov {

constexpr int kGfxWidth = 640;
constexpr int kGfxHeight = 400;

using GfxPage = std::array<std::uint8_t, kGfxWidth * kGfxHeight>;

// A rectangle of pixels copied by gfxGetImage.
struct GfxImage {
  int width = 0, height = 0;
  // Top-left pixel of the rectangle relative to the pixel of the corner it was taken at.
  int offsetX = 0, offsetY = 0;
  std::vector<std::uint8_t> pixels;
};

struct GfxViewport {
  int x1 = 0, y1 = 0, x2 = kGfxWidth - 1, y2 = kGfxHeight - 1;
};

struct GfxWindow {
  bool active = false;  // without a window, coordinates are pixels of the viewport
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct GraphicsState {
  std::array<GfxPage, 2> pages{};
  int drawingPage = 0;
  int displayPage = 1;
  int colourMode = 3;  // 3: 16 of 4096 colours through the palette; 0: 8 digital colours
  // Mode 3: 0xGRB codes; mode 0: digital colour numbers (bit 0 blue, 1 red, 2 green).
  std::array<std::uint16_t, 16> palette{};
  GfxViewport viewport;
  GfxWindow window;
  float currentX = 0, currentY = 0;  // current point, logical
  std::uint64_t generation = 0;       // grows with every change of a page or the palette
};

// The shown colour of a drawing colour as 8-bit red, green, blue.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};
Rgb shownColour(const GraphicsState& g, int drawingColour);
// The shown colour of a text colour number (0..7).
Rgb textColourRgb(int colour);

}  // namespace kov
