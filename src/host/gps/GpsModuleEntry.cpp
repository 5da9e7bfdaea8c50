// The entry of kov-gps.so.
#include "host/gps/GpsModule.h"

KOV_MODULE_ENTRY(gps) {
  static const kov::GpsModule module{{kov::kModuleVersion}, &kov::openGpsd};
  return &module;
}
