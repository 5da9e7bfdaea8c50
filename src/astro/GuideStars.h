#pragma once
// The guide stars of star-pattern reticles (δ UMi and the Octans stars beside σ Oct), and
// their places in the finder from the rigorous reduction (ERFA), whatever model places
// the reference star itself.
#include <cstddef>
#include <span>
#include <vector>

#include "records/UtcInstant.h"
#include "astro/PreciseModel.h"  // CatalogueStar

namespace kov {

struct GuideStar {
  const char* name;   // ASCII, as the read-outs and the docs name it
  const char* label;  // the reticle's label (UTF-8, converted once)
  int hip;            // Hipparcos number; 0 for a Tycho-2 place
  CatalogueStar place;
};
// The hemisphere's guide stars (southern: the site is south of the equator).
std::span<const GuideStar> guideStars(bool southern);

// A place in the finder: the hour angle and the distance from the pole.
struct StarPlace {
  double hourAngleDeg = 0;        // [0, 360)
  double polarDistanceArcmin = 0;
};

// The guide stars of one hemisphere reduced from the catalogue to their intermediate
// (CIRS) places; the hour angle of an instant is then the Earth rotation angle plus the
// longitude minus the intermediate right ascension. The places move by well under a
// second of arc in an hour, so the reduction runs again only when the instant is an hour
// away from the last one. UT1 is taken as UTC, as in the rigorous model.
class GuideStarPlaces {
 public:
  void reduce(bool southern, const UtcInstant& now);
  std::size_t count() const { return places_.size(); }
  double polarDistanceArcmin(std::size_t i) const { return places_[i].polarDistanceArcmin; }
  // earthRotationAngle: of the instant (earthRotationAngleOf); longitudeDeg: east positive.
  StarPlace placeAt(std::size_t i, double longitudeDeg, double earthRotationAngle) const;

 private:
  struct Reduced {
    double ri = 0, polarDistanceArcmin = 0;  // radians, arcminutes
  };
  std::vector<Reduced> places_;
  bool southern_ = false, valid_ = false;
  double reducedAt_ = 0;  // days, the MJD of the latest reduction
};

// The Earth rotation angle (radians) of a UTC instant, UT1 taken as UTC (the day's seconds
// over 86400).
double earthRotationAngleOf(const UtcInstant& now);

// The distance of a catalogue star from the pole (arcminutes) at 0 h UTC of January 1 of
// `year`: the apparent place of that instant, as a finder's year ring is drawn.
double polarDistanceArcminInYear(const CatalogueStar& star, int year);

}  // namespace kov
