#pragma once
// The window's picture put straight onto an X11 window. SDL's software renderer waits for
// the X server after every frame (a round trip); these requests are only sent, so a frame
// costs no wake-up of its own.
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL.h>

namespace kov {

class X11Picture {
 public:
  // For a window on an X11 display with a 24-bit true-colour visual of 32-bit pixels in
  // the machine's byte order; else null (the window then draws through SDL).
  static std::unique_ptr<X11Picture> forWindow(SDL_Window* window);
  virtual ~X11Picture() = default;
  // Puts columns [left, right) of rows [first, last) of an RGB picture `width` pixels
  // wide at (x, y) + (left, first) of the window.
  virtual void put(const std::uint8_t* rgb, int width, int x, int y, int first, int last, int left, int right) = 0;
  // Paints a rectangle of the window black.
  virtual void black(int x, int y, int width, int height) = 0;
  // Sends what was put, without waiting for the server.
  virtual void send() = 0;
};

}  // namespace kov
