#pragma once
// Frames from image files: FITS (cfitsio), PNG (libpng), JPEG (libjpeg), as grey levels.
// A frame's instant is its FITS DATE-OBS (UT), else the file's modification time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FrameSource.h"

namespace kov {

// Reads one file; nothing, with the reason in `why`, when it cannot be read.
std::optional<FrameImage> readFrameFile(const std::string& path, std::string& why);

// The files one after the other.
std::unique_ptr<FrameSource> makeImageFileSource(std::vector<std::string> paths);

}  // namespace kov
