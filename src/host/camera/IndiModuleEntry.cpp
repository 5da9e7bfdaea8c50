// The entry of kov-indi.so: INDI's cameras and mounts.
#include "host/camera/CameraModules.h"

KOV_MODULE_ENTRY(indi) {
  static const kov::IndiModule module{{kov::kModuleVersion}, &kov::parseIndiAddress, &kov::openIndiCamera,
                                       &kov::openIndiMount};
  return &module;
}
