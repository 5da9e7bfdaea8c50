#pragma once
// The members of the reticle family and the scales of the new ones.
#include <memory>

#include "astro/GuideStars.h"
#include "reticle/Reticle.h"

namespace kov {

std::unique_ptr<Reticle> makeOriginalReticle();
std::unique_ptr<Reticle> makeClockReticle();
std::unique_ptr<Reticle> makeStarsReticle();

// The clock dial's radius and its scale, logical units per arcminute of polar distance:
// the reference star's ring near two thirds of the dial.
inline constexpr float kClockDialRadius = 215;
inline float clockUnitsPerArcmin(bool southern) { return southern ? 2.0f : 3.7f; }
// The star pattern's: the guide stars (up to 3.4 degrees from the pole) inside the dial.
inline constexpr float kStarsDialRadius = 215;
inline float starsUnitsPerArcmin(bool southern) { return southern ? 0.85f : 0.95f; }

}  // namespace kov
