#pragma once
#include <memory>
#include <string>

#include "machine/FrontEnd.h"

namespace kov {

struct WindowSettings {
  bool night = false;  // start in night colours (F9 toggles them)
};

// The SDL2 window front end, or nullptr when no display can be opened here; then `why`
// (when given) says in a few words what failed. The window itself opens with the
// graphics screen (openScreen), not before.
std::unique_ptr<FrontEnd> makeWindowFrontEnd(const WindowSettings& settings = {}, std::string* why = nullptr);

}  // namespace kov
