#pragma once
// A telescope mount of an INDI server (indiserver with the mount's driver): kov is an INDI
// client that reads the mount's equatorial place and sends it slews of its own coordinates.
#include <memory>

#include "platform/Mount.h"
#include "host/camera/IndiCamera.h"

namespace kov {

// Connects and waits for the mount (the first device that offers equatorial coordinates,
// or the one named); throws std::runtime_error with the reason.
std::unique_ptr<Mount> openIndiMount(const IndiAddress& address, double timeoutSeconds = 15);

}  // namespace kov
