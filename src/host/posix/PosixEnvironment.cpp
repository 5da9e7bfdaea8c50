#include "host/posix/PosixEnvironment.h"

#include <cstdlib>

namespace kov {

std::string PosixEnvironment::get(const std::string& name) const {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

}  // namespace kov
