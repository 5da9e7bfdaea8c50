// Shift-JIS decoding and the text surface on any bytes.
#include <cstdint>
#include <string>

#include "machine/ShiftJis.h"
#include "support/ScriptedPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = kov::utf8FromSjis(bytes);
  const std::string back = kov::sjisFromUtf8(utf8);
  kov::test::ScriptedPlatform sp;
  sp.console.setCursor(1 + static_cast<int>(size % 25), 1 + static_cast<int>(size % 80));
  sp.console.writeText(bytes);
  sp.console.writeLine(back);
  (void)kov::test::screenText(sp.console);
  return 0;
}
