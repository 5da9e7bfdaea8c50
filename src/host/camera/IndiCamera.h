#pragma once
// Frames from a camera of an INDI server (indiserver with the camera's driver): kov is an
// INDI client that starts each exposure and takes the FITS frame that comes back.
#include <memory>
#include <string>

#include "platform/FrameSource.h"

namespace kov {

struct IndiAddress {
  std::string host = "localhost";
  int port = 7624;
  std::string device;  // empty: the first device that offers an exposure
};

// "indi", "indi:HOST", "indi:HOST:PORT", each with an optional "/DEVICE"; nothing when
// the text is not of that form.
bool parseIndiAddress(const std::string& text, IndiAddress& address);

// Connects and waits for the camera; throws std::runtime_error with the reason.
std::unique_ptr<FrameSource> openIndiCamera(const IndiAddress& address, double exposureSeconds,
                                            double timeoutSeconds = 15);

}  // namespace kov
