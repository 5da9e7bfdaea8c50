#pragma once
// Where the reference star stands: one interface for the star-place models, chosen once
// at start-up, so that the cycle step never asks which model is in force.
#include <memory>

#include "records/ActiveSite.h"
#include "records/FinderState.h"
#include "records/TimeState.h"
#include "records/UtcInstant.h"

namespace kov {

class StarModel {
 public:
  virtual ~StarModel() = default;
  // The date-dependent part, after the daily time scales; `now` is the instant of the
  // daily computation.
  virtual void daily(const ActiveSite& site, const UtcInstant& now, TimeState& time, FinderState& finder) = 0;
  // One cycle step, after the cycle's time scales. unitsPerArcmin is the reticle's scale
  // for the site's hemisphere.
  virtual void step(const ActiveSite& site, const UtcInstant& now, float unitsPerArcmin, TimeState& time,
                    FinderState& finder) = 0;
};

// The formulas of 1992: fixed annual rates from the catalogue epochs, mean sidereal time.
std::unique_ptr<StarModel> makeModel1992();

// Conditions of the rigorous model.
struct PreciseConditions {
  bool refraction = false;  // the altitude shown refracted, and the marker shifted by it
};
// The rigorous reduction: topocentric apparent place from the ICRS catalogue places,
// apparent sidereal time.
std::unique_ptr<StarModel> makePreciseModel(const PreciseConditions& conditions);

}  // namespace kov
