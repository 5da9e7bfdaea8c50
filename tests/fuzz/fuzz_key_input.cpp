// The terminal's key-input parser on any bytes, cut into reads at arbitrary places.
#include <cstdint>
#include <string_view>

#include "host/terminal/KeyParser.h"
#include "support/ScriptedPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  kov::KeyParser parser;
  kov::test::ScriptedPlatform sp;
  const std::size_t cut = data[0] % size;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (std::string_view part : {bytes.substr(0, cut), bytes.substr(std::min(cut, bytes.size()))}) {
    for (const kov::KeyStroke& k : parser.feed(part)) kov::deliverKeyStroke(k, sp.console);
    if (part.size() % 2 && parser.pending())
      for (const kov::KeyStroke& k : parser.timeout()) kov::deliverKeyStroke(k, sp.console);
  }
  for (const kov::KeyStroke& k : parser.timeout()) kov::deliverKeyStroke(k, sp.console);
  if (parser.pending()) __builtin_trap();
  return 0;
}
