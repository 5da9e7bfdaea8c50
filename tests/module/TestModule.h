#pragma once
#include "host/module/Module.h"

namespace kov::test {

struct TestModule {
  ModuleHeader header;
  int (*twice)(int n);
};

}  // namespace kov::test
