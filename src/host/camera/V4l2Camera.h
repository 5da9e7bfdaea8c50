#pragma once
// Frames from a V4L2 camera (/dev/videoN) through libv4l2, which converts whatever the
// camera sends into planar YUV; the frame is its luminance plane.
#include <memory>
#include <string>

#include "platform/FrameSource.h"

namespace kov {

// Throws std::runtime_error with the reason when the device cannot be opened or set up.
std::unique_ptr<FrameSource> openV4l2Camera(const std::string& device);

}  // namespace kov
