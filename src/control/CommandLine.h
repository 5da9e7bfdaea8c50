#pragma once
// The command line and the usage screen.
#include <string>
#include <string_view>

#include "records/Settings.h"
#include "lang/Catalogue.h"

namespace kov {

class Console;

// The command text from the program's arguments (joined with single blanks), prepared
// for scanning: leading blanks removed, cut at NUL or CR, ASCII letters upper-cased
// except the second byte of a double-byte character.
std::string prepareCommandText(std::string_view tail);
// Scans the prepared command text; may end the program (usage screen, -s/-f errors).
// Its messages and the usage screen are drawn in the language of `catalogue`.
void parseCommandLine(std::string_view commandText, Settings& settings, Console& console,
                      const Catalogue& catalogue = japaneseCatalogue());
[[noreturn]] void showUsage(Console& console, const Catalogue& catalogue = japaneseCatalogue());

}  // namespace kov
