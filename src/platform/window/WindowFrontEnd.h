#pragma once
#include <memory>

#include "platform/FrontEnd.h"

namespace kov {

// The SDL2 window front end, or nullptr when no window can be opened here. The window
// itself opens with the graphics screen (openScreen), not before.
std::unique_ptr<FrontEnd> makeWindowFrontEnd();

}  // namespace kov
