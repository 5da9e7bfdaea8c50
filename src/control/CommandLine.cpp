#include "control/CommandLine.h"

#include "platform/Console.h"
#include "platform/ProgramEnd.h"

namespace kov {
std::string prepareCommandText(std::string_view tail) { return std::string(tail); }
void parseCommandLine(std::string_view, Settings&, Console&) {}
void showUsage(Console&) { endWithStatus(0); }
}  // namespace kov
