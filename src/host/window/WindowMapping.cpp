#include "host/window/WindowMapping.h"

#include <algorithm>

#include "machine/Composition.h"
#include "machine/Keyboard.h"

namespace kov {

std::optional<std::uint8_t> pc98ScanCode(SDL_Keycode key) {
  // The rows of the machine's keyboard: 1..0 from 0x01, Q..P from 0x10, A..L from 0x1D,
  // Z..M from 0x29.
  static constexpr char kLetters[] = "qwertyuiop...asdfghjkl...zxcvbnm";
  if (key >= SDLK_1 && key <= SDLK_9) return static_cast<std::uint8_t>(0x01 + (key - SDLK_1));
  if (key == SDLK_0) return 0x0A;
  if (key >= SDLK_a && key <= SDLK_z) {
    for (std::uint8_t i = 0; i < sizeof kLetters - 1; ++i)
      if (kLetters[i] == key) return static_cast<std::uint8_t>(0x10 + i);
  }
  switch (key) {
    case SDLK_ESCAPE: return scan::esc;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return scan::ret;
    case SDLK_PAGEDOWN: return scan::rollUp;
    case SDLK_PAGEUP: return scan::rollDown;
    case SDLK_UP: return scan::up;
    case SDLK_DOWN: return scan::down;
    case SDLK_LEFT: return 0x3B;
    case SDLK_RIGHT: return 0x3C;
    case SDLK_INSERT: return 0x38;
    case SDLK_DELETE: return 0x39;
    case SDLK_HOME: return 0x3E;
    case SDLK_BACKSPACE: return 0x0E;
    case SDLK_TAB: return 0x0F;
    case SDLK_SPACE: return 0x34;
    case SDLK_MINUS: return 0x0B;
    case SDLK_EQUALS: return 0x0C;
    case SDLK_BACKSLASH: return 0x0D;
    case SDLK_LEFTBRACKET: return 0x1B;
    case SDLK_SEMICOLON: return 0x26;
    case SDLK_QUOTE: return 0x27;
    case SDLK_RIGHTBRACKET: return 0x28;
    case SDLK_COMMA: return 0x30;
    case SDLK_PERIOD: return 0x31;
    case SDLK_SLASH: return 0x32;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return static_cast<std::uint8_t>(0x62 + (key - SDLK_F1));
  return std::nullopt;
}

std::uint8_t pc98ShiftState(Uint16 modifiers) {
  std::uint8_t s = 0;
  if (modifiers & KMOD_SHIFT) s |= shiftKey::shift;
  if (modifiers & KMOD_CAPS) s |= shiftKey::caps;
  if (modifiers & KMOD_ALT) s |= shiftKey::grph;
  if (modifiers & KMOD_CTRL) s |= shiftKey::ctrl;
  return s;
}

std::optional<std::uint8_t> controlCharacter(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    default: return std::nullopt;
  }
}

SDL_Rect screenPlacement(int outputWidth, int outputHeight) {
  outputWidth = std::max(outputWidth, 1);
  outputHeight = std::max(outputHeight, 1);
  int w, h;
  if (static_cast<long>(outputWidth) * kScreenHeight <= static_cast<long>(outputHeight) * kScreenWidth) {
    w = outputWidth;
    h = std::max(1, static_cast<int>(static_cast<long>(outputWidth) * kScreenHeight / kScreenWidth));
  } else {
    h = outputHeight;
    w = std::max(1, static_cast<int>(static_cast<long>(outputHeight) * kScreenWidth / kScreenHeight));
  }
  return SDL_Rect{(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

int wholeScale(const SDL_Rect& placement) {
  const int scale = placement.w / kScreenWidth;
  return scale >= 1 && placement.w == scale * kScreenWidth && placement.h == scale * kScreenHeight ? scale : 0;
}

int firstWindowScale(int usableWidth, int usableHeight) {
  constexpr int kTitleBarRoom = 64;  // pixels kept above the picture for the frame's title bar
  return std::max(std::min(usableWidth / kScreenWidth, (usableHeight - kTitleBarRoom) / kScreenHeight), 1);
}

WindowKey windowKey(SDL_Keycode key, Uint16 modifiers) {
  if (key == SDLK_F9) return WindowKey::toggleNight;
  if (key == SDLK_F11) return WindowKey::toggleFullScreen;
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT)) return WindowKey::toggleFullScreen;
  return WindowKey::none;
}

}  // namespace kov
