#include "align/Horizon.h"

#include <cmath>

#include <erfam.h>

#include "astro/PreciseModel.h"

namespace kov::align {

namespace {
constexpr double kUnixEpochMjd = 40587.0;

Vector3 observedVector(double azRad, double zenithRad) {
  const double alt = ERFA_DPI / 2 - zenithRad;
  return {std::cos(alt) * std::cos(azRad), std::cos(alt) * std::sin(azRad), std::sin(alt)};
}
}  // namespace

void utcJulianDate(double unixSeconds, double& utc1, double& utc2) {
  const double day = std::floor(unixSeconds / 86400.0);
  utc1 = ERFA_DJM0 + kUnixEpochMjd + day;
  utc2 = (unixSeconds - day * 86400.0) / 86400.0;
}

Horizon::Horizon(const AlignSite& site, double unixSeconds, bool refraction) : southern_(site.latitudeDeg < 0) {
  double utc1 = 0, utc2 = 0;
  utcJulianDate(unixSeconds, utc1, utc2);
  const double pressure = refraction ? site.pressureHpa.value_or(standardPressureHpa(site.elevationM)) : 0.0;
  const double temperature = site.temperatureC.value_or(kRefractionTemperatureC);
  double eo = 0;
  valid_ = eraApco13(utc1, utc2, 0.0, site.longitudeDeg * ERFA_DD2R, site.latitudeDeg * ERFA_DD2R, site.elevationM,
                     0.0, 0.0, pressure, temperature, kRefractionHumidity, kRefractionWavelengthUm, &astrom_, &eo) >= 0;
}

Vector3 Horizon::observedOf(const Vector3& icrs) const {
  double rc = 0, dc = 0;
  eraC2s(const_cast<double*>(icrs.data()), &rc, &dc);
  double ri = 0, di = 0;
  eraAtciq(rc, dc, 0, 0, 0, 0, const_cast<eraASTROM*>(&astrom_), &ri, &di);
  double aob, zob, hob, dob, rob;
  eraAtioq(ri, di, const_cast<eraASTROM*>(&astrom_), &aob, &zob, &hob, &dob, &rob);
  return observedVector(aob, zob);
}

Vector3 Horizon::icrsOf(const Vector3& observed) const {
  double az = 0, alt = 0;
  azAltOf(observed, az, alt);
  double ri = 0, di = 0;
  eraAtoiq("A", az * ERFA_DD2R, (90.0 - alt) * ERFA_DD2R, const_cast<eraASTROM*>(&astrom_), &ri, &di);
  double rc = 0, dc = 0;
  eraAticq(ri, di, const_cast<eraASTROM*>(&astrom_), &rc, &dc);
  Vector3 v;
  eraS2c(rc, dc, v.data());
  return v;
}

Vector3 Horizon::pole() const {
  // The CIP is the pole of the CIRS: its place there needs no aberration or deflection.
  double aob, zob, hob, dob, rob;
  eraAtioq(0.0, southern_ ? -ERFA_DPI / 2 : ERFA_DPI / 2, const_cast<eraASTROM*>(&astrom_), &aob, &zob, &hob, &dob, &rob);
  return observedVector(aob, zob);
}

Vector3 Horizon::unrefractedPole() const {
  eraASTROM unrefracted = astrom_;
  unrefracted.refa = unrefracted.refb = 0;
  double aob, zob, hob, dob, rob;
  eraAtioq(0.0, southern_ ? -ERFA_DPI / 2 : ERFA_DPI / 2, &unrefracted, &aob, &zob, &hob, &dob, &rob);
  return observedVector(aob, zob);
}

void azAltOf(const Vector3& v, double& azDeg, double& altDeg) {
  azDeg = std::atan2(v[1], v[0]) * ERFA_DR2D;
  if (azDeg < 0) azDeg += 360;
  altDeg = std::atan2(v[2], std::hypot(v[0], v[1])) * ERFA_DR2D;
}

Vector3 fromAzAlt(double azDeg, double altDeg) {
  return observedVector(azDeg * ERFA_DD2R, (90.0 - altDeg) * ERFA_DD2R);
}

}  // namespace kov::align
