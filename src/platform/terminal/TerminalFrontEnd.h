#pragma once
#include <memory>

#include "platform/FrontEnd.h"

namespace kov {

// The ANSI/UTF-8 terminal front end on standard input and output.
std::unique_ptr<FrontEnd> makeTerminalFrontEnd();

}  // namespace kov
