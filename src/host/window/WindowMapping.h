#pragma once
// What the window front end makes of SDL's keys and of its window's size.
#include <SDL.h>

#include <cstdint>
#include <optional>

namespace kov {

// The PC-98 scan code of a key, by the character on its cap; none for keys the
// keyboard of the machine does not have.
std::optional<std::uint8_t> pc98ScanCode(SDL_Keycode key);
// The PC-98 shift-state byte (SHIFT bit 0, CAPS bit 1, GRPH bit 3, CTRL bit 4).
std::uint8_t pc98ShiftState(Uint16 modifiers);
// The byte a key puts into the type-ahead buffer when it gives no text input (RETURN,
// ESC, BS, TAB); none for others.
std::optional<std::uint8_t> controlCharacter(SDL_Keycode key);

// Where the 640 x 400 picture goes in an output of this size: as large as fits with its
// 8 : 5 aspect kept, centred, the rest left black.
SDL_Rect screenPlacement(int outputWidth, int outputHeight);
// The whole scale of a placement (1 for 640 x 400, 2 for 1280 x 800), or 0 when it is
// not a whole multiple of the picture.
int wholeScale(const SDL_Rect& placement);

// The whole scale of the first window on a desktop whose usable area (without its panels)
// is this size: the largest whose picture is no wider than that area and leaves room for
// a title bar above it; at least 1. A window as wide as the desktop is usual (the frame's
// sides are a few pixels at most, and a window manager keeps them on the screen), so
// 1280 x 800 is the window of a 1280 x 1024 desktop.
int firstWindowScale(int usableWidth, int usableHeight);

// What a key press does in the window itself rather than in the program.
enum class WindowKey { none, toggleNight, toggleFullScreen };
WindowKey windowKey(SDL_Keycode key, Uint16 modifiers);

}  // namespace kov
