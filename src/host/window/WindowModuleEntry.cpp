// The entry of kov-window.so.
#include "host/window/WindowModule.h"

KOV_MODULE_ENTRY(window) {
  static const kov::WindowModule module{{kov::kModuleVersion}, &kov::makeWindowFrontEnd};
  return &module;
}
