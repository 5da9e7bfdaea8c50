// The site loader on any bytes, as lg.dat (classified by its first line) and as a
// line-form file named with -f.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ProgramEnd.h"
#include "sites/SiteLoader.h"
#include "support/ScriptedPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One platform and one table for every input: building them (two graphics pages, 301
  // records) would cost more than reading most inputs.
  static kov::test::ScriptedPlatform sp;
  static const auto table = std::make_unique<kov::SiteTable>();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"lg.dat", "SITES.OBS"}) {
    sp.files.files.clear();
    sp.files.opened.clear();
    sp.files.add(name, bytes);
    kov::Settings settings;
    if (name[0] == 'S') settings.dataFile = name;
    kov::useDefaultSite(*table);  // empties the entries the last input filled
    table->sites[0] = kov::SiteRecord{};
    table->usingDefault = 0;
    kov::loadSiteTable(*table, settings, sp.console, sp.files, sp.environment);
    if (table->count < 0 || table->count > kov::kSiteLimit) __builtin_trap();
    if (table->usingDefault == 1 && table->sites[0].elevation != 1580) __builtin_trap();
    if (table->usingDefault == 1 && !table->sites[1].name.empty()) __builtin_trap();
  }
  return 0;
}
