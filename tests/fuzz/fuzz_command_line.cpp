// The command-line scanner on any command tail.
#include <cstdint>
#include <string>

#include "control/CommandLine.h"
#include "platform/ProgramEnd.h"
#include "support/ScriptedPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kov::test::ScriptedPlatform sp;
  kov::Settings settings;
  try {
    kov::parseCommandLine(kov::prepareCommandText(std::string(reinterpret_cast<const char*>(data), size)), settings,
                          sp.console);
  } catch (const kov::ProgramEnd& end) {
    // 0 after the usage screen, 2 after a bad -s or -f value.
    if (end.status != 0 && end.status != 2) __builtin_trap();
  }
  if (settings.starSize != settings.starSize) __builtin_trap();  // never NaN
  return 0;
}
