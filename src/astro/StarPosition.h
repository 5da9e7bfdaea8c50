#pragma once
// The reference star's position and its place in the polar finder.
#include <cstdint>

#include "records/ActiveSite.h"
#include "records/FinderState.h"
#include "records/TimeState.h"
#include "astro/Reduce.h"

namespace kov {

struct ReferenceStar {
  float raAtEpoch, decAtEpoch, epochMjd;
};
// Index: ActiveSite::southern.
extern const ReferenceStar kReferenceStars[2];

struct Sexagesimal {
  std::int16_t whole = 0, minutes = 0, seconds = 0;
};
Sexagesimal splitSexagesimal(float x);

// The star part of the daily computation.
void computeDailyStar(const ActiveSite& site, const TimeState& time, FinderState& finder);
// Every cycle step, after computeCycleTimes, in two steps: the star's place in the finder
// and on the sky (FinderState), then the split of the local sidereal time (TimeState).
// unitsPerArcmin: the reticle's scale for the site's hemisphere.
void computeFinderPlace(const ActiveSite& site, float unitsPerArcmin, const TimeState& time, FinderState& finder);
void splitLocalSidereal(TimeState& time);
void computeFinder(const ActiveSite& site, float unitsPerArcmin, TimeState& time, FinderState& finder);

}  // namespace kov
