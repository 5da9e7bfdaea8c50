// The entry of kov-frames.so.
#include "host/camera/CameraModules.h"
#include "host/camera/ImageFiles.h"

KOV_MODULE_ENTRY(frames) {
  static const kov::FramesModule module{{kov::kModuleVersion}, &kov::makeImageFileSource, &kov::makeAstrometrySolver};
  return &module;
}
