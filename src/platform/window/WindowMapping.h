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

// Where the 640 x 400 picture goes in an output of this size: the largest whole scale
// that fits, centred, the rest left black; scaled down with its aspect kept when the
// output is smaller than the picture.
SDL_Rect screenPlacement(int outputWidth, int outputHeight);

}  // namespace kov
