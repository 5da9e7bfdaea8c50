// The rigorous star place, reduced by ERFA (IAU 2006/2000A) from the catalogue to the
// topocentric apparent hour angle and declination of the site: space motion, light
// deflection, annual and diurnal aberration, parallax; UT1 taken as UTC, no polar motion.
//
// The reduction up to the CIRS place changes by far less than 0.01" in a second, so it is
// done once for each whole second (its precession-nutation part once a minute); every
// step only turns the Earth (the Earth rotation angle of the instant) and takes the place
// to the site's horizon.
#include "astro/PreciseModel.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdint>

#include "astro/Reduce.h"
#include "astro/StarModel.h"
#include "astro/StarPosition.h"

namespace kov {

const CatalogueStar kCatalogueStars[2] = {
    // Polaris, HIP 11767
    {(2.0 + 31.0 / 60.0 + 49.09456 / 3600.0) * 15.0, 89.0 + 15.0 / 60.0 + 50.7923 / 3600.0, 44.48, -11.85, 7.54,
     -16.42},
    // sigma Octantis, HIP 104382
    {(21.0 + 8.0 / 60.0 + 46.86357 / 3600.0) * 15.0, -(88.0 + 57.0 / 60.0 + 23.3983 / 3600.0), 25.96, 5.02, 12.07,
     11.9},
};

double standardPressureHpa(double elevationMetres) {
  // The troposphere of the International Standard Atmosphere: 288.15 K and 1013.25 hPa at
  // sea level, a lapse rate of 6.5 K/km.
  return 1013.25 * std::pow(1.0 - 0.0065 * elevationMetres / 288.15, 5.255877);
}

namespace {

constexpr double kMjdZero = 2400000.5;
constexpr double kRadToDeg = 180.0 / ERFA_DPI;
constexpr double kMasToRad = ERFA_DAS2R / 1000.0;

double reduceDeg(double x, double n) {
  double r = x - n * std::floor(x / n);
  return r >= n ? r - n : r;
}

void splitInto(float x, std::int16_t& whole, std::int16_t& minutes, std::int16_t& seconds) {
  const Sexagesimal s = splitSexagesimal(x);
  whole = s.whole, minutes = s.minutes, seconds = s.seconds;
}

class PreciseModel final : public StarModel {
 public:
  explicit PreciseModel(const PreciseConditions& conditions) : conditions_(conditions) {}

  void daily(const ActiveSite& site, const UtcInstant& now, TimeState& time, FinderState& finder) override {
    // Greenwich apparent sidereal time at 0 h UT of the day.
    const double mjd = time.mjd;
    double tai1, tai2, tt1, tt2;
    double gast = 0;
    if (eraUtctai(kMjdZero, mjd, &tai1, &tai2) >= 0 && eraTaitt(tai1, tai2, &tt1, &tt2) == 0)
      gast = eraGst06a(kMjdZero, mjd, tt1, tt2);
    time.sidereal0h = static_cast<float>(gast * 12.0 / ERFA_DPI);
    time.sidereal0hDeg = time.sidereal0h * 15.0f;
    const float s = time.sidereal0h;
    time.sidereal0hH = std::trunc(s);
    time.sidereal0hM = std::trunc((s - time.sidereal0hH) * 60.0f);
    time.sidereal0hS = std::trunc((s - time.sidereal0hH - time.sidereal0hM / 60.0f) * 3600.0f);
    reduced_ = false;
    // The place at this instant, for the values the panel shows once a day (the polar
    // distance); the local sidereal time of the step stays that of the cycle.
    TimeState scratch = time;
    step(site, now, 0.0f, scratch, finder);
  }

  void step(const ActiveSite& site, const UtcInstant& now, float unitsPerArcmin, TimeState& time,
            FinderState& finder) override {
    const bool southern = site.southern == 1;
    const double wholeSecond = std::floor(now.seconds);
    const SiteKey key{site.longitude, site.latitude, site.elevation, southern};
    if (!reduced_ || now.mjd != reducedMjd_ || wholeSecond != reducedSecond_ || !(key == reducedSite_))
      reduceToCirs(site, now);
    if (!valid_) return;

    // The fast part: the Earth's rotation to the instant, then the site's horizon.
    eraAper13(kMjdZero + now.mjd, now.seconds / 86400.0 + ut1MinusUtc_, &astrom_);
    double aob, zob, hob, dob, rob;
    eraAtioq(ri_, di_, &astrom_, &aob, &zob, &hob, &dob, &rob);
    double refraction = 0;  // radians
    if (conditions_.refraction) {
      eraASTROM refracted = astrom_;
      refracted.refa = refa_;
      refracted.refb = refb_;
      double a2, z2, h2, d2, r2;
      eraAtioq(ri_, di_, &refracted, &a2, &z2, &h2, &d2, &r2);
      refraction = zob - z2;
    }

    const double last = eraAnp(astrom_.eral - eo_);
    const double hourAngleDeg = hob * kRadToDeg;
    const double decDeg = dob * kRadToDeg;
    time.localSiderealDeg = static_cast<float>(last * kRadToDeg);
    time.localSidereal = static_cast<float>(last * 12.0 / ERFA_DPI);

    finder.decOfDate = static_cast<float>(decDeg);
    finder.raOfDate = static_cast<float>(reduceDeg(last * kRadToDeg - hourAngleDeg, 360.0));
    finder.polarDistance = static_cast<float>(90.0 - std::fabs(decDeg));
    finder.polarDistanceArcmin = static_cast<float>((90.0 - std::fabs(decDeg)) * 60.0);
    const float h = static_cast<float>(hourAngleDeg);
    finder.finderAngle = southern ? reduceInto(270.0f - h, 360.0f) : reduceInto(h + 270.0f, 360.0f);
    finder.finderHourAngle = static_cast<float>(reduceDeg(hourAngleDeg / 15.0 + 12.0, 24.0));
    finder.azimuth = static_cast<float>(reduceDeg(aob * kRadToDeg, 360.0));
    finder.altitude = static_cast<float>(90.0 - (zob - refraction) * kRadToDeg);
    finder.poleRefraction = static_cast<float>(refraction * kRadToDeg * 60.0);
    finder.markerRadius = unitsPerArcmin * finder.polarDistanceArcmin;

    splitInto(finder.azimuth, finder.azimuthD, finder.azimuthM, finder.azimuthS);
    splitInto(finder.altitude, finder.altitudeD, finder.altitudeM, finder.altitudeS);
    splitInto(finder.finderHourAngle, finder.finderHourAngleH, finder.finderHourAngleM, finder.finderHourAngleS);
    splitInto(time.localSidereal, time.localSiderealH, time.localSiderealM, time.localSiderealS);
  }

 private:
  // The slow part: catalogue place to the CIRS place of the instant, with the star-
  // independent parameters of the site and the refraction constants.
  void reduceToCirs(const ActiveSite& site, const UtcInstant& now) {
    const bool southern = site.southern == 1;
    const CatalogueStar& star = kCatalogueStars[southern ? 1 : 0];
    const double elong = static_cast<double>(site.longitude) * ERFA_DD2R;
    const double phi = static_cast<double>(site.latitude) * ERFA_DD2R * (southern ? -1.0 : 1.0);
    const double height = site.elevation;
    const double pressure = conditions_.refraction ? standardPressureHpa(height) : 0.0;
    // As eraApco13 does it, with the precession-nutation matrix, the CIP, the CIO locator
    // and the Earth's position and velocity kept for a minute: what they change in that
    // time moves the place by less than 0.001".
    const double utc1 = kMjdZero + now.mjd, utc2 = now.seconds / 86400.0;
    double tai1, tai2, tt1, tt2, ut11, ut12;
    valid_ = eraUtctai(utc1, utc2, &tai1, &tai2) >= 0 && eraTaitt(tai1, tai2, &tt1, &tt2) == 0 &&
             eraUtcut1(utc1, utc2, 0.0, &ut11, &ut12) >= 0;
    if (!valid_) {
      reduced_ = false;
      return;
    }
    // UT1 = UTC; the difference here is only that of the day's length on a day with a
    // leap second, where the quasi-Julian date of UTC runs slower.
    ut1MinusUtc_ = (ut11 - utc1) + (ut12 - utc2);
    const double minute = std::floor(((tt1 - ERFA_DJ00) + tt2) * 1440.0);
    if (!cipKnown_ || minute != cipMinute_) {
      double npb[3][3];
      eraPnm06a(tt1, tt2, npb);
      eraBpn2xy(npb, &cipX_, &cipY_);
      cioS_ = eraS06(tt1, tt2, cipX_, cipY_);
      eo_ = eraEors(npb, cioS_);
      eraEpv00(tt1, tt2, earthHelio_, earthBary_);
      cipMinute_ = minute;
      cipKnown_ = true;
    }
    double refa = 0, refb = 0;
    if (pressure > 0)
      eraRefco(pressure, kRefractionTemperatureC, kRefractionHumidity, kRefractionWavelengthUm, &refa, &refb);
    eraApco(tt1, tt2, earthBary_, earthHelio_[0], cipX_, cipY_, cioS_, eraEra00(ut11, ut12), elong, phi, height, 0.0, 0.0,
            eraSp00(tt1, tt2), refa, refb, &astrom_);
    refa_ = astrom_.refa;
    refb_ = astrom_.refb;
    astrom_.refa = astrom_.refb = 0;  // the place itself is shown unrefracted

    const double dec = star.decDeg * ERFA_DD2R;
    const double pr = star.pmRaCosDecMasPerYear * kMasToRad / std::cos(dec);
    const double pd = star.pmDecMasPerYear * kMasToRad;
    eraAtciq(star.raDeg * ERFA_DD2R, dec, pr, pd, star.parallaxMas / 1000.0, star.radialVelocityKmPerS, &astrom_,
               &ri_, &di_);
    reduced_ = true;
    reducedMjd_ = now.mjd;
    reducedSecond_ = std::floor(now.seconds);
    reducedSite_ = SiteKey{site.longitude, site.latitude, site.elevation, southern};
  }

  struct SiteKey {
    float longitude, latitude;
    std::int16_t elevation;
    bool southern;
    bool operator==(const SiteKey&) const = default;
  };

  PreciseConditions conditions_;
  bool reduced_ = false, valid_ = false;
  SiteKey reducedSite_{};
  std::int32_t reducedMjd_ = 0;
  double reducedSecond_ = 0;
  eraASTROM astrom_{};
  double eo_ = 0, ut1MinusUtc_ = 0, ri_ = 0, di_ = 0, refa_ = 0, refb_ = 0;
  bool cipKnown_ = false;
  double cipMinute_ = 0, cipX_ = 0, cipY_ = 0, cioS_ = 0;
  double earthHelio_[2][3]{}, earthBary_[2][3]{};
};

}  // namespace

std::unique_ptr<StarModel> makePreciseModel(const PreciseConditions& conditions) {
  return std::make_unique<PreciseModel>(conditions);
}

}  // namespace kov
