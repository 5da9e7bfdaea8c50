#include "host/module/Module.h"

#include <gtest/gtest.h>

#include <string>

#include "module/TestModule.h"

namespace kov::test {
namespace {

// A module beside the program is opened once and its table used; one that is missing, of
// another build or no module at all is refused, naming what to install.
TEST(Module, OpensItsTableOrSaysWhatToInstall) {
  const ModuleName good{"good", "kov-good", "the good part"};
  const TestModule& table = loadModule<TestModule>(good);
  EXPECT_EQ(table.twice(21), 42);
  EXPECT_EQ(&loadModule<TestModule>(good), &table);

  const struct {
    ModuleName module;
    const char* says;
  } refused[] = {
      {{"nosuch", "kov-nosuch", "the missing part"}, "the missing part needs the Debian package kov-nosuch (no kov-nosuch.so"},
      {{"stale", "kov-stale", "the stale part"}, "kov-stale.so is from kov 0.9, this is kov " KOV_MODULE_VERSION
                                                 ": install the Debian package kov-stale of the same version"},
      {{"noentry", "kov-noentry", "the odd part"}, "kov-noentry.so is not a kov module (it has no kov_module_noentry)"},
  };
  for (const auto& r : refused) {
    try {
      loadModule<TestModule>(r.module);
      ADD_FAILURE() << r.module.name << " was opened";
    } catch (const ModuleMissing& e) {
      EXPECT_NE(std::string(e.what()).find(r.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kov::test
