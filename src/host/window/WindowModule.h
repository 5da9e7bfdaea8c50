#pragma once
// The window module (kov-window.so: SDL2, Xlib): the window front end.
#include <memory>
#include <string>

#include "host/module/Module.h"
#include "host/window/WindowFrontEnd.h"

namespace kov {

struct WindowModule {
  ModuleHeader header;
  std::unique_ptr<FrontEnd> (*make)(const WindowSettings& settings, std::string* why);
};

inline constexpr ModuleName kWindowModule{"window", "kov-window", "the window front end"};

}  // namespace kov
