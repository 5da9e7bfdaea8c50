#pragma once
// Full screen for the window, on any desktop: through the window manager where one offers
// it, and where none runs (a bare X server) by placing the window over the whole display
// itself, so that F11 always gives full screen and a second F11 always gives the window back.
#include <SDL.h>

namespace kov {

class FullScreen {
 public:
  // Switches between the window and full screen.
  void toggle(SDL_Window* window);
  bool on(SDL_Window* window) const;

 private:
  bool placedOurselves_ = false;  // full screen made by placing the window over the display
  SDL_Rect before_{0, 0, 0, 0};   // the window's place before that
};

// Whether a window manager runs that takes windows to full screen (the X11 desktop
// standard's _NET_WM_STATE_FULLSCREEN). Desktops other than X11 always do.
bool windowManagerDoesFullScreen(SDL_Window* window);

}  // namespace kov
