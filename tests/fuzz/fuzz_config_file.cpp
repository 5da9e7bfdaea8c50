// kov.conf on any bytes: each line a clear error naming the file and the line, or long
// options that the command line's scanner takes again, with a command line after them.
#include <cstdint>
#include <string>
#include <vector>

#include "control/ConfigFile.h"
#include "control/LongOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fileArgs;
  try {
    fileArgs = kov::configArguments(text, "kov.conf", "/home/me");
  } catch (const kov::LongOptionError& e) {
    if (std::string(e.what()).rfind("kov.conf:", 0) != 0) __builtin_trap();
    return 0;
  }
  for (const std::string& a : fileArgs)
    if (a.rfind("--", 0) != 0 || a == "--once" || a == "--json" || a.rfind("--at=", 0) == 0) __builtin_trap();
  // The file's options under command lines that conflict with them: the command line wins.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{}, {"--clock=local"}, {"--once"}, {"--zone=Europe/London"}}) {
    std::vector<std::string> args = command;
    try {
      const kov::LongOptions o = kov::takeLongOptions(args, fileArgs);
      if (!args.empty()) __builtin_trap();
      if (o.serve && o.readOut()) __builtin_trap();
      if (o.zone && o.clockLocal) __builtin_trap();
    } catch (const kov::LongOptionError&) {
      // only the file's own conflicts (zone= and clock=local both there) are refused
    }
  }
  return 0;
}
