#include "astro/Refraction.h"

namespace kov {
float lookUpRefraction(const Settings&, const ActiveSite&, FileSystem&, const std::string&) { return 0; }
}  // namespace kov
