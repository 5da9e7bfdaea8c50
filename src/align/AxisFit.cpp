#include "align/AxisFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kov::align {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr int kGridSide = 9;

// Whether a pixel seen here takes part in the fit: near the horizon the refraction changes
// by arcminutes across a frame (and with the night's air), more than a plate solution's
// distortion follows.
bool highEnough(const Vector3& observed) { return observed[2] >= std::sin(kLowestFitAltitudeDeg / kRadToDeg); }

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vector3 minus(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 normalised(Vector3 v) {
  const double n = std::sqrt(dot(v, v));
  for (double& c : v) c /= n;
  return v;
}

// Eigenvalues and eigenvectors (columns of v) of a symmetric 3 x 3 matrix, by Jacobi turns.
void symmetricEigen(double a[3][3], double values[3], double v[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1 : 0;
  for (int sweep = 0; sweep < 60; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off == 0) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  for (int i = 0; i < 3; ++i) values[i] = a[i][i];
}

// The mean turn about `axis` from grid a to grid b, degrees.
double turnAbout(const Vector3& axis, const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
  double sinSum = 0, cosSum = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (!highEnough(a[i]) || !highEnough(b[i])) continue;
    const Vector3 pa = minus(a[i], {axis[0] * dot(axis, a[i]), axis[1] * dot(axis, a[i]), axis[2] * dot(axis, a[i])});
    const Vector3 pb = minus(b[i], {axis[0] * dot(axis, b[i]), axis[1] * dot(axis, b[i]), axis[2] * dot(axis, b[i])});
    sinSum += dot(axis, cross(pa, pb));
    cosSum += dot(pa, pb);
  }
  return std::atan2(sinSum, cosSum) * kRadToDeg;
}

}  // namespace

double axisUncertaintyArcmin(double along, double spreadA, double spreadB, std::size_t pairs, std::size_t frames) {
  if (pairs < 3 || frames < 2 || spreadA <= 0 || spreadB <= 0) return 0;
  // The scatter of one pair's component along the axis, from what is left of them.
  const double scatter = std::max(0.0, along) / static_cast<double>(pairs - 2);
  // The points of one frame come from one solution, so they err together: a frame's
  // solution has about six numbers, and so about six independent points.
  const double perFrame = static_cast<double>(pairs) / static_cast<double>(frames - 1);
  const double together = std::max(1.0, perFrame / 6.0);
  return std::sqrt(scatter * together * (1 / spreadA + 1 / spreadB)) * kRadToDeg * 60;
}

std::vector<Vector3> observedGrid(const SolvedFrame& frame, const Horizon& horizon) {
  std::vector<Vector3> grid;
  grid.reserve(kGridSide * kGridSide);
  const double w = frame.wcs.width, h = frame.wcs.height;
  for (int j = 0; j < kGridSide; ++j)
    for (int i = 0; i < kGridSide; ++i) {
      // Pixel centres from the first to the last, FITS convention.
      const double x = 1 + (w - 1) * i / (kGridSide - 1.0);
      const double y = 1 + (h - 1) * j / (kGridSide - 1.0);
      grid.push_back(horizon.observedOf(pixelToSky(frame.wcs, x, y)));
    }
  return grid;
}

Orientation orientationOf(const SolvedFrame& frame, const Horizon& horizon) {
  const double cx = (frame.wcs.width + 1) / 2.0, cy = (frame.wcs.height + 1) / 2.0;
  const double dx = frame.wcs.width / 4.0;
  const Vector3 c = horizon.observedOf(pixelToSky(frame.wcs, cx, cy));
  const Vector3 xs = minus(horizon.observedOf(pixelToSky(frame.wcs, cx + dx, cy)),
                           horizon.observedOf(pixelToSky(frame.wcs, cx - dx, cy)));
  const Vector3 e2 = normalised(minus(xs, {c[0] * dot(c, xs), c[1] * dot(c, xs), c[2] * dot(c, xs)}));
  const Vector3 e3 = cross(c, e2);
  Orientation o;
  for (int i = 0; i < 3; ++i) {
    o.m[i][0] = c[i];
    o.m[i][1] = e2[i];
    o.m[i][2] = e3[i];
  }
  return o;
}

Vector3 carried(const Vector3& v, const Orientation& before, const Orientation& after) {
  // after * before^T * v
  double camera[3];
  for (int k = 0; k < 3; ++k) camera[k] = before.m[0][k] * v[0] + before.m[1][k] * v[1] + before.m[2][k] * v[2];
  Vector3 out{};
  for (int i = 0; i < 3; ++i) out[i] = after.m[i][0] * camera[0] + after.m[i][1] * camera[1] + after.m[i][2] * camera[2];
  return normalised(out);
}

AxisFit fitAxis(const std::vector<std::vector<Vector3>>& grids, const Vector3& towards, double minTurnDeg) {
  AxisFit fit;
  if (grids.size() < 2) {
    fit.reason = "two or more solved frames are needed";
    return fit;
  }
  // Every frame against the first: the differences of the same pixel are perpendicular to the axis.
  double m[3][3]{};
  std::size_t count = 0;
  for (std::size_t k = 1; k < grids.size(); ++k)
    for (std::size_t i = 0; i < grids[0].size() && i < grids[k].size(); ++i) {
      if (!highEnough(grids[0][i]) || !highEnough(grids[k][i])) continue;
      const Vector3 d = minus(grids[k][i], grids[0][i]);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] += d[r] * d[c];
      ++count;
    }
  // A third of a frame's grid at the least, in each pair on average.
  if (count < (grids.size() - 1) * grids[0].size() / 3) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "the frames show too little sky above %.0f° of altitude; point the camera higher", kLowestFitAltitudeDeg);
    fit.reason = buf;
    return fit;
  }
  double values[3], vectors[3][3];
  symmetricEigen(m, values, vectors);
  const int smallest = static_cast<int>(std::min_element(values, values + 3) - values);
  Vector3 axis = normalised({vectors[0][smallest], vectors[1][smallest], vectors[2][smallest]});
  if (dot(axis, towards) < 0)
    for (double& c : axis) c = -c;
  fit.axis = axis;
  fit.residualArcsec = std::sqrt(std::max(0.0, values[smallest]) / static_cast<double>(count)) * kRadToDeg * 3600;
  double spread[2];
  for (int i = 0, j = 0; i < 3; ++i)
    if (i != smallest) spread[j++] = values[i];
  fit.uncertaintyArcmin = axisUncertaintyArcmin(values[smallest], spread[0], spread[1], count, grids.size());
  for (std::size_t k = 1; k < grids.size(); ++k)
    fit.largestTurnDeg = std::max(fit.largestTurnDeg, std::fabs(turnAbout(axis, grids[0], grids[k])));
  if (fit.largestTurnDeg < minTurnDeg) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "the RA axis turned by only %.1f° between the frames; turn it by 30° to 90° between two frames",
                  fit.largestTurnDeg);
    fit.reason = buf;
    return fit;
  }
  fit.found = true;
  return fit;
}

}  // namespace kov::align
