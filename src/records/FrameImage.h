#pragma once
// One frame from a camera or an image file: grey levels and the instant of the exposure.
#include <string>
#include <vector>

namespace kov {

struct FrameImage {
  std::string name;           // the file, or the camera and frame number
  int width = 0, height = 0;  // pixels
  std::vector<float> pixels;  // grey levels, row by row from the first FITS row (y = 1)
  double unixSeconds = 0;     // the exposure's instant (UTC, seconds since 1970-01-01)
  bool timeFromHeader = false;  // the instant came with the frame (FITS DATE-OBS, the camera)
};

}  // namespace kov
