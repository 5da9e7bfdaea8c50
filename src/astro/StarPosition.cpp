#include "astro/StarPosition.h"

namespace kov {
const ReferenceStar kReferenceStars[2] = {{35.683334f, 89.22611f, 48438}, {317.19193f, -88.95658f, 51543}};
Sexagesimal splitSexagesimal(float) { return {}; }
void computeDailyStar(const ActiveSite&, const TimeState&, FinderState&) {}
void computeFinder(const ActiveSite&, const ReticleGeometry&, TimeState&, FinderState&) {}
}  // namespace kov
