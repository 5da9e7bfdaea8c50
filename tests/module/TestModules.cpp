// Modules for the loader's test: one as kov builds them, one of another version, one
// without an entry (which module this file makes is chosen by KOV_TEST_MODULE).
#include "host/module/Module.h"
#include "module/TestModule.h"

namespace {

int twice(int n) { return 2 * n; }

}  // namespace

#if KOV_TEST_MODULE == 1
KOV_MODULE_ENTRY(good) {
  static const kov::test::TestModule module{{kov::kModuleVersion}, &twice};
  return &module;
}
#elif KOV_TEST_MODULE == 2
KOV_MODULE_ENTRY(stale) {
  static const kov::test::TestModule module{{"0.9"}, &twice};
  return &module;
}
#else
extern "C" __attribute__((visibility("default"))) int kov_something_else() { return twice(1); }
#endif
