#pragma once
// Where the reference star stands: one interface for the star-place models, chosen once
// at start-up, so that the cycle step never asks which model is in force.
#include <memory>
#include <optional>

#include "records/ActiveSite.h"
#include "records/FinderState.h"
#include "records/TimeState.h"
#include "records/UtcInstant.h"

namespace kov {

// The calendar years (UT) in which a model's place can be trusted, both ends included.
struct YearRange {
  int first, last;
  bool holds(int year) const { return year >= first && year <= last; }
};
// The 1992 formulas apply their rates linearly from the catalogue epochs. Polaris's true
// polar distance passes its minimum (27.4') about 2100 and grows again, while the linear
// rates carry it on towards the pole (17' in 2100 where the sky shows 27.6', 0' in 2162):
// past 2100 the model is not sound. At 1900 its polar distance is 2.5' (Polaris) and 6.7'
// (sigma Octantis) off the rigorous one, at 2100 10.7' and 3.4'.
inline constexpr YearRange kModel1992Years{1900, 2100};
// The rigorous reduction, over the years the calendar of the command line takes.
inline constexpr YearRange kPreciseYears{1900, 2199};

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
  virtual YearRange years() const = 0;
};

// The formulas of 1992: fixed annual rates from the catalogue epochs, mean sidereal time.
std::unique_ptr<StarModel> makeModel1992();

// Conditions of the rigorous model.
struct PreciseConditions {
  PreciseConditions() = default;
  explicit PreciseConditions(bool refracted, std::optional<double> pressure = {}, std::optional<double> temperature = {})
      : refraction(refracted), pressureHpa(pressure), temperatureC(temperature) {}

  bool refraction = false;  // the altitude shown refracted, and the marker shifted by it
  // The air of the refraction: without them the standard atmosphere at the site's
  // elevation and kRefractionTemperatureC.
  std::optional<double> pressureHpa;
  std::optional<double> temperatureC;
};
// The rigorous reduction: topocentric apparent place from the ICRS catalogue places,
// apparent sidereal time.
std::unique_ptr<StarModel> makePreciseModel(const PreciseConditions& conditions);

}  // namespace kov
