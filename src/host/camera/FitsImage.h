#pragma once
// A FITS image opened by cfitsio (from a file or from a camera's memory) to grey levels,
// with its instant from DATE-OBS (and TIME-OBS in the old form).
#include <cstdint>
#include <string>

#include <fitsio.h>

#include "records/FrameImage.h"

namespace kov {

// Reads the first image (of a colour cube, its first plane; an image in the first
// extension when the primary unit has none) and closes the file whatever happens.
// `what` names the frame in the reason given on failure ("the FITS file"). The declared
// size is refused before anything is allocated when it is beyond the pixel cap, or beyond
// what `fileBytes` (the file's or the buffer's size; 0: not known) can hold.
bool readFitsImage(fitsfile* file, FrameImage& frame, const std::string& what, std::string& why,
                   std::uint64_t fileBytes = 0);

}  // namespace kov
