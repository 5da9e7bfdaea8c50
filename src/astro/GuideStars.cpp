#include "astro/GuideStars.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "records/Calendar.h"

namespace kov {

namespace {

constexpr double kMjdZero = 2400000.5;
constexpr double kMasToRad = ERFA_DAS2R / 1000.0;

constexpr double hms(double h, double m, double s) { return (h + m / 60.0 + s / 3600.0) * 15.0; }
constexpr double dms(double d, double m, double s) { return d < 0 ? -(-d + m / 60.0 + s / 3600.0) : d + m / 60.0 + s / 3600.0; }

// ICRS places at epoch J2000.0: right ascension, declination (degrees), proper motion in
// right ascension times cos(dec) and in declination (mas/yr), parallax (mas), radial
// velocity (km/s).
//   δ UMi, HIP 85822: Hipparcos, new reduction (van Leeuwen 2007), J2000/ICRS.
//   τ Oct, HIP 115836, and χ Oct, HIP 92824: the Hipparcos stars' places as the Gaia
//   catalogue gives them, propagated to J2000/ICRS (they agree with Hipparcos to a few
//   milliarcseconds, far below a pixel of the reticle).
//   51 Cep and υ Oct: Tycho-2 (Høg et al. 2000) places at J2000/ICRS, as the Tycho-2 index
//   of Debian's astrometry-data-tycho2 holds them (VT 5.23 and 5.87); their proper motions
//   are not applied: even 0.2″ a year would move them less than a pixel of the reticle
//   (about 1′) in a century.
const GuideStar kNorthern[] = {
    {"delta UMi", "δ", 85822, {hms(17, 32, 12.99671), dms(86, 35, 11.2584), 10.17, 53.97, 18.95, -7.6}},
    {"51 Cep", "51", 0, {115.1271667, 87.0200881, 0, 0, 0, 0}},
};
const GuideStar kSouthern[] = {
    {"tau Oct", "τ", 115836, {hms(23, 28, 3.7855), dms(-87, 28, 55.967), 16.782, 11.957, 6.8009, 31.0}},
    {"chi Oct", "χ", 92824, {hms(18, 54, 47.14062), dms(-87, 36, 21.0359), -36.555, -135.715, 12.5114, 33.6}},
    {"upsilon Oct", "υ", 0, {337.9063111, -85.9672548, 0, 0, 0, 0}},
};

// TT of a UTC instant (two-part Julian date); false outside ERFA's leap-second table's reach.
bool ttOf(double utc1, double utc2, double& tt1, double& tt2) {
  double tai1, tai2;
  return eraUtctai(utc1, utc2, &tai1, &tai2) >= 0 && eraTaitt(tai1, tai2, &tt1, &tt2) == 0;
}

// The intermediate place of a catalogue star at TT; returns the declination too.
void intermediatePlace(const CatalogueStar& s, double tt1, double tt2, double& ri, double& di) {
  eraASTROM astrom;
  double eo;
  eraApci13(tt1, tt2, &astrom, &eo);
  const double dec = s.decDeg * ERFA_DD2R;
  eraAtciq(s.raDeg * ERFA_DD2R, dec, s.pmRaCosDecMasPerYear * kMasToRad / std::cos(dec), s.pmDecMasPerYear * kMasToRad,
           s.parallaxMas / 1000.0, s.radialVelocityKmPerS, &astrom, &ri, &di);
}

}  // namespace

std::span<const GuideStar> guideStars(bool southern) {
  if (southern) return kSouthern;
  return kNorthern;
}

void GuideStarPlaces::reduce(bool southern, const UtcInstant& now) {
  const double mjd = now.mjd + now.seconds / 86400.0;
  if (valid_ && southern == southern_ && std::fabs(mjd - reducedAt_) < 1.0 / 24.0) return;
  const std::span<const GuideStar> stars = guideStars(southern);
  places_.assign(stars.size(), Reduced{});
  double tt1, tt2;
  valid_ = ttOf(kMjdZero + now.mjd, now.seconds / 86400.0, tt1, tt2);
  southern_ = southern;
  reducedAt_ = mjd;
  if (!valid_) return;
  for (std::size_t i = 0; i < stars.size(); ++i) {
    double ri, di;
    intermediatePlace(stars[i].place, tt1, tt2, ri, di);
    places_[i] = Reduced{ri, (90.0 - std::fabs(di * ERFA_DR2D)) * 60.0};
  }
}

double earthRotationAngleOf(const UtcInstant& now) {
  // UT1 = UTC read as a plain day fraction: on a day with a leap second this differs from
  // ERFA's quasi-Julian UTC by at most a second of time, a few arcseconds at the guide
  // stars' polar distances.
  return eraEra00(kMjdZero + now.mjd, now.seconds / 86400.0);
}

StarPlace GuideStarPlaces::placeAt(std::size_t i, double longitudeDeg, double era) const {
  const double h = eraAnp(era + longitudeDeg * ERFA_DD2R - places_[i].ri);
  return StarPlace{h * ERFA_DR2D, places_[i].polarDistanceArcmin};
}

double polarDistanceArcminInYear(const CatalogueStar& star, int year) {
  const auto mjd = static_cast<double>(daysFromCivil(year, 1, 1) + kMjdOf1970);
  double tt1, tt2, ri, di;
  if (!ttOf(kMjdZero + mjd, 0.0, tt1, tt2)) return 0;
  intermediatePlace(star, tt1, tt2, ri, di);
  return (90.0 - std::fabs(di * ERFA_DR2D)) * 60.0;
}

}  // namespace kov
