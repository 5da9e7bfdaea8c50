#pragma once
// A FITS image opened by cfitsio (from a file or from a camera's memory) to grey levels,
// with its instant from DATE-OBS (and TIME-OBS in the old form).
#include <fitsio.h>

#include <string>

#include "records/FrameImage.h"

namespace kov {

// Reads the first image (of a colour cube, its first plane; an image in the first
// extension when the primary unit has none) and closes the file whatever happens.
// `what` names the frame in the reason given on failure ("the FITS file").
bool readFitsImage(fitsfile* file, FrameImage& frame, const std::string& what, std::string& why);

}  // namespace kov
