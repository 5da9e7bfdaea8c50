// The command-line scanner on any command tail.
#include <cstdint>
#include <string>

#include "records/ProgramEnd.h"
#include "control/CommandLine.h"
#include "support/ScriptedPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kov::test::ScriptedPlatform sp;
  kov::Settings settings;
  try {
    kov::parseCommandLine(kov::prepareCommandText(std::string(reinterpret_cast<const char*>(data), size)), settings,
                          sp.console);
  } catch (const kov::ProgramEnd& end) {
    if (end.status != 0 && end.status != 2) __builtin_trap();  // usage: 0, a bad value: 2
  }
  if (!(settings.starSize >= 0 && settings.starSize <= 13)) __builtin_trap();  // never NaN, never too large
  return 0;
}
