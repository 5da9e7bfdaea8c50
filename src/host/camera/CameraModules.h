#pragma once
// The alignment's modules: the frame files and the plate solver (kov-frames.so: cfitsio,
// libjpeg), V4L2 cameras (kov-v4l2.so: libv4l2), INDI's cameras and mounts (kov-indi.so:
// INDI's client).
#include <memory>
#include <string>
#include <vector>

#include "host/camera/IndiCamera.h"
#include "host/module/Module.h"
#include "host/mount/IndiMount.h"
#include "host/solver/AstrometrySolver.h"
#include "platform/FrameSource.h"
#include "platform/Mount.h"
#include "platform/PlateSolver.h"

namespace kov {

struct FramesModule {
  ModuleHeader header;
  std::unique_ptr<FrameSource> (*files)(std::vector<std::string> paths);
  std::unique_ptr<PlateSolver> (*solver)(const AstrometrySettings& settings);
};

struct V4l2Module {
  ModuleHeader header;
  std::unique_ptr<FrameSource> (*open)(const std::string& device);
};

struct IndiModule {
  ModuleHeader header;
  bool (*parse)(const std::string& text, IndiAddress& address);
  std::unique_ptr<FrameSource> (*open)(const IndiAddress& address, double exposureSeconds, double timeoutSeconds);
  std::unique_ptr<Mount> (*openMount)(const IndiAddress& address, double timeoutSeconds);
};

inline constexpr ModuleName kFramesModule{"frames", "kov-camera", "the alignment mode (--align)"};
inline constexpr ModuleName kV4l2Module{"v4l2", "kov-camera", "a V4L2 camera"};
inline constexpr ModuleName kIndiModule{"indi", "kov-camera", "an INDI camera or mount"};

}  // namespace kov
