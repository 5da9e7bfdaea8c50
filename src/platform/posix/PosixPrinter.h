#pragma once
#include <memory>

#include "platform/Environment.h"
#include "platform/Printer.h"

namespace kov {

// The printer sink named by KOV_PRINTER, or a new file per hardcopy without it.
std::unique_ptr<Printer> makePrinter(const Environment& env);

}  // namespace kov
