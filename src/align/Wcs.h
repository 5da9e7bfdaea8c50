#pragma once
// A plate solution read: pixel to ICRS through the TAN projection and its SIP distortion.
#include <array>

#include "records/PlateSolution.h"

namespace kov::align {

using Vector3 = std::array<double, 3>;

// The ICRS unit vector seen at pixel (x, y), FITS convention.
Vector3 pixelToSky(const Wcs& wcs, double x, double y);

// The pixel scale at the reference point, arcseconds per pixel.
double pixelScaleArcsec(const Wcs& wcs);

// Unit vector of RA, Dec in degrees, and back (RA in [0, 360)).
Vector3 unitVector(double raDeg, double decDeg);
void raDecOf(const Vector3& v, double& raDeg, double& decDeg);

}  // namespace kov::align
