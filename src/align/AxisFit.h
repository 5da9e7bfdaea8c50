#pragma once
// The polar axis from frames taken at different turns of the RA axis.
//
// The camera is fixed to the RA axis, and the RA axis is fixed to the Earth: in the
// site's horizon frame every turn of the RA axis turns the camera about the polar axis.
// Each frame's pixels are taken to the horizon frame at the frame's own instant (so the
// Earth's turn between two exposures plays no part); the same pixel seen in two frames
// then keeps its component along the polar axis, and the axis is the direction to which
// all those differences are perpendicular.
#include <cstddef>
#include <string>
#include <vector>

#include "records/PlateSolution.h"
#include "align/Horizon.h"

namespace kov::align {

// Pixels seen lower than this take no part in the fit (degrees of observed altitude).
constexpr double kLowestFitAltitudeDeg = 5.0;

// The observed directions of a fixed grid of pixels of a frame, at the frame's instant.
std::vector<Vector3> observedGrid(const SolvedFrame& frame, const Horizon& horizon);

// The camera's orientation in the horizon frame: columns are the directions of the
// frame's centre, of its +x and of its +y sides made orthonormal.
struct Orientation {
  double m[3][3]{};
};
Orientation orientationOf(const SolvedFrame& frame, const Horizon& horizon);
// Turns a direction by the rotation that took the camera from `before` to `after`.
Vector3 carried(const Vector3& v, const Orientation& before, const Orientation& after);

struct AxisFit {
  bool found = false;
  std::string reason;        // why not
  Vector3 axis{};            // horizon frame, unit vector
  double largestTurnDeg = 0; // the largest turn about the axis between the first frame and another
  double residualArcsec = 0; // rms of the differences' components along the axis
  double uncertaintyArcmin = 0;  // of the axis's direction (axisUncertaintyArcmin)
};

// The axis's uncertainty (one sigma of its direction, arcminutes) from the fit's sums:
// `along`, what is left along the axis, and the two spreads across it (the eigenvalues of
// the differences' scatter matrix), over `pairs` pixel pairs of `frames` frames. The
// residuals give the scatter; the geometry, through the spreads, how much of it reaches
// the axis: a narrow field far from the axis, turned a little, moves its pixels little
// and leaves the axis loose.
double axisUncertaintyArcmin(double along, double spreadA, double spreadB, std::size_t pairs, std::size_t frames);

// Grids of two or more frames (the same pixels in each). `towards` picks the axis's sign
// (the visible pole). minTurnDeg: a smaller largest turn gives no axis. A pixel seen below
// kLowestFitAltitudeDeg in either frame of a pair leaves that pair out.
AxisFit fitAxis(const std::vector<std::vector<Vector3>>& grids, const Vector3& towards, double minTurnDeg = 5.0);

}  // namespace kov::align
