// gpsd's position for a kov whose GPS side is the module kov-gps.so (libgps is loaded
// only when a site comes from GPS).
#include "host/gps/GpsModule.h"

namespace kov {

std::unique_ptr<PositionSource> openGpsd(const std::string& host, const std::string& port) {
  return loadModule<GpsModule>(kGpsModule).open(host, port);
}

}  // namespace kov
