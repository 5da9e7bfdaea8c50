// The refraction table reader on any bytes: a value or a clear error, nothing else.
#include <cstdint>
#include <string>

#include "astro/Refraction.h"
#include "platform/ProgramEnd.h"
#include "support/ScriptedPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  kov::test::InMemoryFiles files;
  files.add("taikisa.dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  kov::Settings settings;
  settings.refraction = 1;
  kov::ActiveSite site;
  site.latitude = static_cast<float>(data[0]) * 0.5f;
  try {
    kov::lookUpRefraction(settings, site, files, "");
  } catch (const kov::FatalError&) {
  }
  return 0;
}
