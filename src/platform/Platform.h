#pragma once
// Everything the program needs of the machine it runs on.
#include "machine/Console.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Printer.h"
#include "platform/ScreenKeys.h"

namespace kov {

struct Platform {
  Console& console;
  Clock& clock;
  FileSystem& files;
  Environment& environment;
  Printer& printer;
  // Told which keys the screen in use reads (the browser view's page offers them); none
  // where nothing offers keys.
  KeyOffers* keyOffers = nullptr;
};

}  // namespace kov
