#include "align/Wcs.h"

#include <cmath>
#include <numbers>

namespace kov::align {

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;

double polynomial(const double (&c)[kov::kSipMaxOrder + 1][kov::kSipMaxOrder + 1], int order, double u, double v) {
  double sum = 0;
  for (int p = 0; p <= order; ++p)
    for (int q = 0; p + q <= order; ++q)
      if (c[p][q] != 0) sum += c[p][q] * std::pow(u, p) * std::pow(v, q);
  return sum;
}
}  // namespace

Vector3 unitVector(double raDeg, double decDeg) {
  const double a = raDeg * kDegToRad, d = decDeg * kDegToRad;
  return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}

void raDecOf(const Vector3& v, double& raDeg, double& decDeg) {
  const double xy = std::hypot(v[0], v[1]);
  raDeg = xy == 0 ? 0 : std::atan2(v[1], v[0]) / kDegToRad;
  if (raDeg < 0) raDeg += 360;
  decDeg = std::atan2(v[2], xy) / kDegToRad;
}

Vector3 pixelToSky(const Wcs& wcs, double x, double y) {
  double u = x - wcs.crpix[0], v = y - wcs.crpix[1];
  if (wcs.sipOrderA > 0 || wcs.sipOrderB > 0) {
    const double du = polynomial(wcs.sipA, wcs.sipOrderA, u, v);
    const double dv = polynomial(wcs.sipB, wcs.sipOrderB, u, v);
    u += du;
    v += dv;
  }
  // Intermediate world coordinates: towards east and north in the tangent plane, radians.
  const double xi = (wcs.cd[0][0] * u + wcs.cd[0][1] * v) * kDegToRad;
  const double eta = (wcs.cd[1][0] * u + wcs.cd[1][1] * v) * kDegToRad;
  const double a = wcs.crval[0] * kDegToRad, d = wcs.crval[1] * kDegToRad;
  const Vector3 r = unitVector(wcs.crval[0], wcs.crval[1]);
  const Vector3 east = {-std::sin(a), std::cos(a), 0};
  const Vector3 north = {-std::sin(d) * std::cos(a), -std::sin(d) * std::sin(a), std::cos(d)};
  Vector3 p;
  for (int i = 0; i < 3; ++i) p[i] = r[i] + xi * east[i] + eta * north[i];
  const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  for (double& c : p) c /= n;
  return p;
}

double pixelScaleArcsec(const Wcs& wcs) {
  return std::sqrt(std::fabs(wcs.cd[0][0] * wcs.cd[1][1] - wcs.cd[0][1] * wcs.cd[1][0])) * 3600.0;
}

}  // namespace kov::align
