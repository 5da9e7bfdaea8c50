#pragma once
// Everything the program needs of the machine it runs on.
#include "platform/Clock.h"
#include "machine/Console.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Printer.h"

namespace kov {

struct Platform {
  Console& console;
  Clock& clock;
  FileSystem& files;
  Environment& environment;
  Printer& printer;
};

}  // namespace kov
