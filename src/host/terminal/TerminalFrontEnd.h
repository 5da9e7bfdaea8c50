#pragma once
#include <memory>

#include "machine/FrontEnd.h"

namespace kov {

struct TerminalChoices {
  bool night = false;          // every colour as a dim red
  bool forceTerminal = false;  // run even where the terminal seems unable to show the screen
};

// The ANSI/UTF-8 terminal front end on standard input and output. When the screen is
// requested and standard input or output is not a terminal, or the terminal cannot show
// the screen, it says so in one line on standard error and ends the program with status 1.
std::unique_ptr<FrontEnd> makeTerminalFrontEnd(TerminalChoices choices = {});

}  // namespace kov
