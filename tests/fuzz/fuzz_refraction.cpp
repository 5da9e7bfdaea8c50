// The refraction table reader on any bytes: a value or a clear error, nothing else.
#include <cstdint>
#include <string>

#include "records/ProgramEnd.h"
#include "sites/RefractionTable.h"
#include "support/ScriptedPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  kov::test::InMemoryFiles files;
  files.add("taikisa.dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    kov::readPoleRefraction(static_cast<float>(data[0]) * 0.5f, files, {""});
  } catch (const kov::FatalError&) {
  }
  return 0;
}
