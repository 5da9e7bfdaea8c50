// The rigorous star place, reduced by ERFA (IAU 2006/2000A) from the catalogue to the
// topocentric apparent hour angle and declination of the site: space motion, light
// deflection, annual and diurnal aberration, parallax; UT1 taken as UTC, no polar motion.
//
// The reduction up to the CIRS place changes by far less than 0.01" in a second, so it is
// done once for each whole second (its precession-nutation and Earth-ephemeris part once
// an hour, interpolated between); every step only turns the Earth (the Earth rotation
// angle of the instant) and takes the place to the site's horizon.
#include "astro/PreciseModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <erfa.h>
#include <erfam.h>

#include "records/ProgramEnd.h"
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

double saemundssonRefractionArcmin(double altitudeDeg, double pressureHpa, double temperatureC) {
  // Below a degree under the horizon the formula turns back; the refraction stays there.
  const double h = std::max(altitudeDeg, -1.0);
  const double r = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * ERFA_DD2R);
  return r * (pressureHpa / 1010.0) * (283.0 / (273.0 + temperatureC));
}

double horizonRefractionArcmin(double altitudeDeg, double erfaArcmin, double pressureHpa, double temperatureC) {
  if (altitudeDeg >= kRefractionBlendTopDeg) return erfaArcmin;
  const double low = saemundssonRefractionArcmin(altitudeDeg, pressureHpa, temperatureC);
  if (altitudeDeg <= kRefractionBlendBottomDeg) return low;
  // A weight whose slope is 0 at both ends: value and slope run on without a step.
  const double t = (altitudeDeg - kRefractionBlendBottomDeg) / (kRefractionBlendTopDeg - kRefractionBlendBottomDeg);
  const double w = t * t * (3.0 - 2.0 * t);
  return w * erfaArcmin + (1.0 - w) * low;
}

namespace {

constexpr double kMjdZero = 2400000.5;
constexpr double kRadToDeg = 180.0 / ERFA_DPI;
constexpr double kMasToRad = ERFA_DAS2R / 1000.0;

double reduceDeg(double x, double n) {
  double r = x - n * std::floor(x / n);
  return r >= n ? r - n : r;
}

// The UTC quasi-Julian date of an instant as ERFA's calendar functions define it: on a
// day that ends in a leap second the day's fraction counts 86401 seconds, so that the
// clock's 23:59:59 is one second before the leap second, not at its end.
int utcDate(const UtcInstant& now, double& utc1, double& utc2) {
  int year = 0, month = 0, day = 0;
  double fraction = 0;
  if (const int status = eraJd2cal(kMjdZero, now.mjd, &year, &month, &day, &fraction); status != 0) return status;
  const double seconds = std::clamp(now.seconds, 0.0, 86399.999999);
  const int hour = static_cast<int>(seconds / 3600.0);
  const int minute = static_cast<int>((seconds - hour * 3600.0) / 60.0);
  return eraDtf2d("UTC", year, month, day, hour, minute, seconds - hour * 3600.0 - minute * 60.0, &utc1, &utc2);
}

[[noreturn]] void reductionFailed(const char* what, int status, const UtcInstant& now) {
  char text[160];
  std::snprintf(text, sizeof text, "the precise model cannot reduce the star's place: %s gave status %d at MJD %d %.2f s",
                what, status, static_cast<int>(now.mjd), now.seconds);
  throw FatalError(text);
}

// The slow parts of the reduction (precession-nutation, the CIO locator, the Earth's
// position and velocity) at one instant of TT.
struct SlowPart {
  double x = 0, y = 0, s = 0, eo = 0;
  double helio[2][3]{}, bary[2][3]{};
};

SlowPart slowPartAt(double tt1, double tt2) {
  SlowPart p;
  double npb[3][3];
  eraPnm06a(tt1, tt2, npb);
  eraBpn2xy(npb, &p.x, &p.y);
  p.s = eraS06(tt1, tt2, p.x, p.y);
  p.eo = eraEors(npb, p.s);
  eraEpv00(tt1, tt2, p.helio, p.bary);
  return p;
}

SlowPart between(const SlowPart& a, const SlowPart& b, double w) {
  auto mix = [w](double u, double v) { return u + (v - u) * w; };
  SlowPart p;
  p.x = mix(a.x, b.x), p.y = mix(a.y, b.y), p.s = mix(a.s, b.s), p.eo = mix(a.eo, b.eo);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) p.helio[i][j] = mix(a.helio[i][j], b.helio[i][j]), p.bary[i][j] = mix(a.bary[i][j], b.bary[i][j]);
  return p;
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
    const UtcInstant midnight{static_cast<std::int32_t>(mjd), 0.0};
    if (const int status = eraUtctai(kMjdZero, mjd, &tai1, &tai2); status < 0)
      reductionFailed("eraUtctai", status, midnight);
    eraTaitt(tai1, tai2, &tt1, &tt2);
    const double gast = eraGst06a(kMjdZero, mjd, tt1, tt2);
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
    const bool southern = site.southern;
    const double wholeSecond = std::floor(now.seconds);
    const SiteKey key{site.longitude, site.latitude, site.elevation, southern};
    if (!reduced_ || now.mjd != reducedMjd_ || wholeSecond != reducedSecond_ || !(key == reducedSite_))
      reduceToCirs(site, now);

    // The fast part: the Earth's rotation to the instant (UT1 taken as the clock's UTC,
    // which counts 86400 seconds a day), then the site's horizon.
    eraAper13(kMjdZero + now.mjd, now.seconds / 86400.0, &astrom_);
    double aob, zob, hob, dob, rob;
    eraAtioq(ri_, di_, &astrom_, &aob, &zob, &hob, &dob, &rob);
    double refraction = 0;  // radians
    if (conditions_.refraction) {
      eraASTROM refracted = astrom_;
      refracted.refa = refa_;
      refracted.refb = refb_;
      double a2, z2, h2, d2, r2;
      eraAtioq(ri_, di_, &refracted, &a2, &z2, &h2, &d2, &r2);
      // ERFA's model levels out near the horizon; below a few degrees a formula made for
      // the horizon takes over.
      const double altitudeDeg = 90.0 - zob * kRadToDeg;
      refraction = horizonRefractionArcmin(altitudeDeg, (zob - z2) * kRadToDeg * 60.0, pressure_, temperature_) /
                   (kRadToDeg * 60.0);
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

  YearRange years() const override { return kPreciseYears; }

 private:
  // The slow part: catalogue place to the CIRS place of the instant, with the star-
  // independent parameters of the site and the refraction constants.
  void reduceToCirs(const ActiveSite& site, const UtcInstant& now) {
    const bool southern = site.southern;
    const CatalogueStar& star = kCatalogueStars[southern ? 1 : 0];
    const double elong = static_cast<double>(site.longitude) * ERFA_DD2R;
    const double phi = static_cast<double>(site.latitude) * ERFA_DD2R * (southern ? -1.0 : 1.0);
    const double height = site.elevation;
    const double pressure =
        conditions_.refraction ? conditions_.pressureHpa.value_or(standardPressureHpa(height)) : 0.0;
    const double temperature = conditions_.temperatureC.value_or(kRefractionTemperatureC);
    // As eraApco13 does it, with the slow part taken from its hourly values.
    double utc1 = 0, utc2 = 0, tai1, tai2, tt1, tt2, ut11, ut12;
    if (const int status = utcDate(now, utc1, utc2); status < 0) reductionFailed("eraDtf2d", status, now);
    if (const int status = eraUtctai(utc1, utc2, &tai1, &tai2); status < 0) reductionFailed("eraUtctai", status, now);
    eraTaitt(tai1, tai2, &tt1, &tt2);
    if (const int status = eraUtcut1(utc1, utc2, 0.0, &ut11, &ut12); status < 0)
      reductionFailed("eraUtcut1", status, now);
    SlowPart slow = slowPartFor(tt1, tt2);  // eraApco takes its arrays unqualified
    pressure_ = pressure;
    temperature_ = temperature;
    double refa = 0, refb = 0;
    if (pressure > 0) eraRefco(pressure, temperature, kRefractionHumidity, kRefractionWavelengthUm, &refa, &refb);
    eraApco(tt1, tt2, slow.bary, slow.helio[0], slow.x, slow.y, slow.s, eraEra00(ut11, ut12), elong, phi, height, 0.0,
            0.0, eraSp00(tt1, tt2), refa, refb, &astrom_);
    eo_ = slow.eo;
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

  // The slow part at an instant, interpolated between its values at the whole hours of TT
  // either side: over an hour the straight line between them departs from the series by
  // less than 0.0001" on the sky, so every step of a table, as of the screen, does without
  // the series.
  SlowPart slowPartFor(double tt1, double tt2) {
    const double hours = ((tt1 - ERFA_DJ00) + tt2) * 24.0;
    const double node = std::floor(hours);
    if (!nodesKnown_ || node != node0_) {
      if (nodesKnown_ && node == node0_ + 1.0) {
        slow0_ = slow1_;
      } else {
        slow0_ = slowPartAt(ERFA_DJ00, node / 24.0);
      }
      slow1_ = slowPartAt(ERFA_DJ00, (node + 1.0) / 24.0);
      node0_ = node;
      nodesKnown_ = true;
    }
    return between(slow0_, slow1_, hours - node);
  }

  struct SiteKey {
    float longitude, latitude;
    std::int16_t elevation;
    bool southern;
    bool operator==(const SiteKey&) const = default;
  };

  PreciseConditions conditions_;
  bool reduced_ = false;
  SiteKey reducedSite_{};
  std::int32_t reducedMjd_ = 0;
  double reducedSecond_ = 0;
  eraASTROM astrom_{};
  double eo_ = 0, ri_ = 0, di_ = 0, refa_ = 0, refb_ = 0, pressure_ = 0, temperature_ = kRefractionTemperatureC;
  bool nodesKnown_ = false;
  double node0_ = 0;
  SlowPart slow0_, slow1_;
};

}  // namespace

std::unique_ptr<StarModel> makePreciseModel(const PreciseConditions& conditions) {
  return std::make_unique<PreciseModel>(conditions);
}

}  // namespace kov
