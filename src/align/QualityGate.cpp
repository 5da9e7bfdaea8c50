#include "align/QualityGate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kov::align {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

std::string printed(const char* format, double a, double b = 0, double c = 0) {
  char buf[320];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The rotation by angle about a unit axis, as a matrix (Rodrigues).
void rotationAbout(const Vector3& k, double angleRad, double r[3][3]) {
  const double c = std::cos(angleRad), s = std::sin(angleRad), t = 1 - c;
  r[0][0] = c + k[0] * k[0] * t, r[0][1] = k[0] * k[1] * t - k[2] * s, r[0][2] = k[0] * k[2] * t + k[1] * s;
  r[1][0] = k[1] * k[0] * t + k[2] * s, r[1][1] = c + k[1] * k[1] * t, r[1][2] = k[1] * k[2] * t - k[0] * s;
  r[2][0] = k[2] * k[0] * t - k[1] * s, r[2][1] = k[2] * k[1] * t + k[0] * s, r[2][2] = c + k[2] * k[2] * t;
}

// The angle of the rotation that is left of the camera's turn from `first` to `other` once
// the turn about the axis that best explains it is taken out, arcminutes. A camera fixed
// to the RA axis leaves none; one that slipped on its bracket leaves its slip.
double unexplainedTurnArcmin(const Vector3& axis, const Orientation& first, const Orientation& other) {
  // The camera's turn: other * first^T.
  double turn[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      turn[i][j] = 0;
      for (int k = 0; k < 3; ++k) turn[i][j] += other.m[i][k] * first.m[j][k];
    }
  // The angle about the axis: of a direction at right angles to it, turned.
  Vector3 u = std::fabs(axis[2]) < 0.9 ? Vector3{0, 0, 1} : Vector3{1, 0, 0};
  const double along = dot(u, axis);
  for (int i = 0; i < 3; ++i) u[i] -= along * axis[i];
  const double n = std::sqrt(dot(u, u));
  for (double& c : u) c /= n;
  Vector3 tu{};
  for (int i = 0; i < 3; ++i) tu[i] = turn[i][0] * u[0] + turn[i][1] * u[1] + turn[i][2] * u[2];
  const Vector3 w = {axis[1] * u[2] - axis[2] * u[1], axis[2] * u[0] - axis[0] * u[2], axis[0] * u[1] - axis[1] * u[0]};
  const double angle = std::atan2(dot(tu, w), dot(tu, u));
  double about[3][3];
  rotationAbout(axis, angle, about);
  // What is left: about^T * turn; its angle from its trace.
  double trace = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) trace += about[k][i] * turn[k][i];
  return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * kRadToDeg * 60;
}

}  // namespace

Quality judgeFit(const AxisFit& fit, const std::vector<SolvedFrame>& frames, const std::vector<Horizon>& horizons,
                 const Vector3& pole) {
  Quality q;
  if (fit.residualArcsec > kMostResidualArcsec) {
    q.refusal = printed(
        "the frames do not fit one axis: the fit's residual is %.1f″ (at most %.1f″ in a good set); a camera that "
        "slipped, a mount that flexed, or a field too near the horizon",
        fit.residualArcsec, kMostResidualArcsec);
    return q;
  }
  double least = 1e300, most = 0, sum = 0;
  for (const SolvedFrame& f : frames) {
    const double s = std::sqrt(std::fabs(f.wcs.cd[0][0] * f.wcs.cd[1][1] - f.wcs.cd[0][1] * f.wcs.cd[1][0])) * 3600;
    least = std::min(least, s);
    most = std::max(most, s);
    sum += s;
  }
  const double mean = frames.empty() ? 0 : sum / static_cast<double>(frames.size());
  if (mean > 0 && (most - least) / mean > kMostScaleSpread) {
    q.refusal = printed(
        "the frames' scales differ by %.1f%% (%.3f″ to %.3f″ a pixel): frames of different cameras or focal lengths?",
        100 * (most - least) / mean, least, most);
    return q;
  }
  double unexplained = 0;
  for (std::size_t k = 1; k < frames.size() && k < horizons.size(); ++k)
    unexplained = std::max(unexplained, unexplainedTurnArcmin(fit.axis, orientationOf(frames[0], horizons[0]),
                                                              orientationOf(frames[k], horizons[k])));
  if (unexplained > kMostUnexplainedTurnArcmin) {
    q.refusal = printed(
        "a frame turned by %.1f′ more than the turn about the axis explains (at most %.1f′): the camera moved on the "
        "mount between the frames, or a field reaches too near the horizon",
        unexplained, kMostUnexplainedTurnArcmin);
    return q;
  }
  for (const SolvedFrame& f : frames)
    if (f.starsMatched >= 0 && f.starsFound > 0 && f.starsMatched < kLeastMatchedShare * f.starsFound) {
      q.warnings.push_back(f.name + ": only " + std::to_string(f.starsMatched) + " of the " + std::to_string(f.starsFound) +
                           " stars found were matched to the catalogue");
    }
  double poleAz = 0, poleAlt = 0;
  azAltOf(pole, poleAz, poleAlt);
  if (poleAlt < kLowestPoleAltitudeDeg)
    q.warnings.push_back(printed("the pole is only %.1f° high: its refraction varies with the air", poleAlt));
  return q;
}

}  // namespace kov::align
