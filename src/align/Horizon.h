#pragma once
// The sky as seen at the site at one instant: ICRS directions to observed places
// (aberration, light deflection, the Earth's rotation, refraction for the site's
// elevation) and back, and the observed place of the celestial intermediate pole. All
// the reduction is ERFA's (IAU 2006/2000A); UT1 is taken as UTC, polar motion as zero.
//
// Observed places are unit vectors of the site's horizon: x towards north, y towards
// east, z to the zenith.
#include <erfa.h>

#include <optional>

#include "align/Wcs.h"

namespace kov::align {

struct AlignSite {
  AlignSite() = default;
  AlignSite(double longitude, double latitude, double elevation)
      : longitudeDeg(longitude), latitudeDeg(latitude), elevationM(elevation) {}

  double longitudeDeg = 0;  // east positive
  double latitudeDeg = 0;   // north positive
  double elevationM = 0;
  // The air of the night for the refraction: without a pressure the standard atmosphere's
  // at the elevation; 10 °C unless told.
  std::optional<double> pressureHpa;
  std::optional<double> temperatureC;
  // The pole the axis is measured against: the place where the refracted sky turns about
  // (the observed place of the CIP), or the CIP's place without refraction.
  bool truePole = false;
  // The accuracy wanted, arc minutes: a fit less certain than this asks for a larger turn.
  double wantedArcmin = 1.0;  // as kUncertaintyTargetArcmin (Alignment.h) without a target
};

// Seconds since 1970-01-01 0 h UTC (POSIX time) as UTC Julian date parts for ERFA.
void utcJulianDate(double unixSeconds, double& utc1, double& utc2);

class Horizon {
 public:
  // refraction: the site's air (by default the standard atmosphere's pressure at the
  // site's elevation, 10 °C), 50 % humidity.
  Horizon(const AlignSite& site, double unixSeconds, bool refraction = true);
  bool valid() const { return valid_; }

  Vector3 observedOf(const Vector3& icrs) const;
  Vector3 icrsOf(const Vector3& observed) const;
  // The observed place of the CIP (the pole of date) in the site's hemisphere: the
  // southern pole for a site south of the equator.
  Vector3 pole() const;
  // The same pole without refraction: its geometric place.
  Vector3 unrefractedPole() const;
  // The pole that the site's choice compares the axis with.
  Vector3 chosenPole(const AlignSite& site) const { return site.truePole ? unrefractedPole() : pole(); }

 private:
  eraASTROM astrom_{};
  bool valid_ = false;
  bool southern_ = false;
};

// Azimuth (from north through east, [0, 360)) and altitude of an observed unit vector, degrees.
void azAltOf(const Vector3& observed, double& azDeg, double& altDeg);
Vector3 fromAzAlt(double azDeg, double altDeg);

}  // namespace kov::align
