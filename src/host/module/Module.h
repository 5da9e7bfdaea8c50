#pragma once
// The parts of kov that need libraries a read-out does not need (the window, the browser
// view, the frame files and cameras, GPS) are modules of their own, kov-NAME.so, opened
// only when their mode is used: `kov --once` and `kov --table` load no SDL2, no INDI, no
// libgps, and a board without a desktop needs none of their packages.
//
// A module offers one C entry, kov_module_NAME, that hands out a table of functions,
// starting with a ModuleHeader. To add one (a mount, say):
//   1. a header beside its sources with the table: struct MountModule { ModuleHeader header;
//      std::unique_ptr<Mount> (*open)(const std::string& address); };
//   2. one more .cpp there with the entry:
//        KOV_MODULE_ENTRY(mount) { static const MountModule m{{kModuleVersion}, &openMount}; return &m; }
//   3. in its CMakeLists.txt: kov_add_module(mount ENTRY MountModule.cpp LINK kovmount
//      PACKAGE kov-mount) (see cmake/KovModules.cmake; a new PACKAGE also gets its lines
//      there);
//   4. where it is used: loadModule<MountModule>(kMountModule).open(address), with
//      constexpr ModuleName kMountModule{"mount", "kov-mount", "the mount"}.
// The tests link the module's static library directly and call its functions by name.
#include <string>

#include "records/ProgramEnd.h"

namespace kov {

// The version of kov a module was built for: a module of another build is refused.
inline constexpr const char* kModuleVersion = KOV_MODULE_VERSION;

struct ModuleHeader {
  const char* version;
};

struct ModuleName {
  const char* name;     // kov-NAME.so, entry kov_module_NAME
  const char* package;  // the Debian package that installs it
  const char* what;     // for messages: "the window front end"
};

// The module is not installed, or cannot be opened (a library it needs is missing, or it
// is of another version): the message names the package to install.
class ModuleMissing : public FatalError {
 public:
  using FatalError::FatalError;
};

// The module's table of functions, opened once and kept open to the end of the run.
const ModuleHeader& moduleEntry(const ModuleName& module);

template <class Table>
const Table& loadModule(const ModuleName& module) {
  return *reinterpret_cast<const Table*>(&moduleEntry(module));
}

}  // namespace kov

#define KOV_MODULE_ENTRY(name) extern "C" __attribute__((visibility("default"))) const void* kov_module_##name()
