#pragma once
// The GPS module (kov-gps.so, libgps): gpsd's position.
#include <memory>
#include <string>

#include "host/module/Module.h"
#include "platform/Position.h"

namespace kov {

struct GpsModule {
  ModuleHeader header;
  std::unique_ptr<PositionSource> (*open)(const std::string& host, const std::string& port);
};

inline constexpr ModuleName kGpsModule{"gps", "kov-gps", "GPS (--site=gps)"};

}  // namespace kov
