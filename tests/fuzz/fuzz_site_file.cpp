// The site loader on any bytes, as lg.dat (classified by its first line) and as a
// line-form file named with -f.
#include <cstdint>
#include <memory>
#include <string>

#include "machine/Console.h"
#include "sites/SiteLoader.h"
#include "support/ScriptedPlatform.h"

namespace {

// The console and the table outlive the inputs: building them (two graphics pages, 301
// records) for each would cost more than reading most inputs. Each input leaves them
// empty again, so that every allocation of a run is freed in the same run (libFuzzer's
// leak check would otherwise run the input once more).
struct Fixture {
  kov::Console console;
  kov::test::InMemoryFiles files;
  kov::test::MapEnvironment environment;
  std::unique_ptr<kov::SiteTable> table = std::make_unique<kov::SiteTable>();
};

void empty(kov::SiteTable& table) {
  kov::useDefaultSite(table);  // empties the entries the input filled
  table.sites[0] = kov::SiteRecord{};
  table.usingDefault = 0;
}

// Whether lg.dat reads these bytes exactly as a line-form file named with -f: its first
// line is there and classifies as the line form.
bool readAsLineForm(const std::string& bytes) {
  kov::TextFile file(bytes);
  return !file.atEnd() && kov::classifySiteFile(file.readLine()) == kov::SiteForm::line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture f;
  kov::SiteTable& table = *f.table;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"lg.dat", "SITES.OBS"}) {
    // The named file would only repeat the reading of lg.dat.
    if (name[0] == 'S' && readAsLineForm(bytes)) break;
    kov::Console& console = f.console;
    f.files.add(name, bytes);
    kov::Settings settings;
    if (name[0] == 'S') settings.dataFile = name;
    kov::loadSiteTable(table, settings, console, f.files, f.environment);
    if (table.count < 0 || table.count > kov::kSiteLimit) __builtin_trap();
    if (table.usingDefault == 1 && table.sites[0].elevation != 1580) __builtin_trap();
    if (table.usingDefault == 1 && !table.sites[1].name.empty()) __builtin_trap();
    empty(table);
    console.clearEndNotes();
    f.files.files.clear();
    f.files.opened = {};
  }
  return 0;
}
