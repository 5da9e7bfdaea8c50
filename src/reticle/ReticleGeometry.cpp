#include "reticle/ReticleGeometry.h"

namespace kov {
ReticleGeometry buildReticleGeometry() { return {}; }
}  // namespace kov
