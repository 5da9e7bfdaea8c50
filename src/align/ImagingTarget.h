#pragma once
// The polar error that an imaging plan can bear. A mount whose polar axis is off the pole
// by a small angle e, tracking at the sidereal rate, turns the camera about its own axis
// while the sky turns about the pole: after a time t the two rotations differ by a rotation
// of about e * w * t (w the Earth's rate of rotation), so that every star in the field
// drifts by at most e * w * t, whatever its declination (the classical errors of
// adjustment of an equatorial: the declination drifts by e * w * sin(H - H0) and the
// right ascension by e * w * sin(dec) * cos(H - H0) on the sky, H0 the hour angle of the
// error's direction). The plan's stars stay within half a pixel over the exposure T while
// e * w * T <= p / 2, p the pixel's size on the sky:  e <= p / (2 w T).
#include <optional>

namespace kov::align {

struct ImagingPlan {
  double focalLengthMm = 0;
  double pixelSizeUm = 0;
  double exposureSeconds = 0;
  std::optional<double> declinationDeg;  // where the plan points (the bound holds at any)
};

// The Earth's rate of rotation, radians per second of UT (IERS Conventions 2010, table 1.1).
inline constexpr double kEarthRotationRadPerSecond = 7.292115e-5;

// The pixel's size on the sky, arcseconds.
double pixelScaleArcsec(const ImagingPlan& plan);
// The largest polar error that keeps the drift under half a pixel over the exposure, arcmin.
double targetArcminFor(const ImagingPlan& plan);

}  // namespace kov::align
