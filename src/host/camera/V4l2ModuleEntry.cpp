// The entry of kov-v4l2.so.
#include "host/camera/CameraModules.h"
#include "host/camera/V4l2Camera.h"

KOV_MODULE_ENTRY(v4l2) {
  static const kov::V4l2Module module{{kov::kModuleVersion}, &kov::openV4l2Camera};
  return &module;
}
