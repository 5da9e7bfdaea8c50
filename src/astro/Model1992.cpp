// The star-place model of 1992 behind the common interface: the values are exactly those
// of computeDailyStar and computeFinder.
#include "astro/StarModel.h"
#include "astro/StarPosition.h"

namespace kov {

namespace {

class Model1992 final : public StarModel {
 public:
  void daily(const ActiveSite& site, const UtcInstant&, TimeState& time, FinderState& finder) override {
    computeDailyStar(site, time, finder);
  }
  void step(const ActiveSite& site, const UtcInstant&, float unitsPerArcmin, TimeState& time,
            FinderState& finder) override {
    computeFinder(site, unitsPerArcmin, time, finder);
  }
  YearRange years() const override { return kModel1992Years; }
};

}  // namespace

std::unique_ptr<StarModel> makeModel1992() { return std::make_unique<Model1992>(); }

}  // namespace kov
