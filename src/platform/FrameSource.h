#pragma once
// Where the alignment's frames come from: image files, a V4L2 camera, an INDI camera.
#include <optional>
#include <string>

#include "records/FrameImage.h"

namespace kov {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame; nothing when the source has no more (the reason in `why`, empty at a
  // plain end such as the last file).
  virtual std::optional<FrameImage> next(std::string& why) = 0;
  // Exposure (seconds) and gain where the source offers them; false where it does not.
  virtual bool setExposure(double /*seconds*/) { return false; }
  virtual bool setGain(double /*gain*/) { return false; }
  virtual std::string describe() const = 0;
  // From another thread: a next() that waits for a frame gives up soon (at the end of the run).
  virtual void interrupt() {}
};

}  // namespace kov
