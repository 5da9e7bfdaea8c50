#pragma once
// The rigorous star place: catalogue values and the conditions of the reduction.
#include "records/ActiveSite.h"

namespace kov {

// An ICRS catalogue place at J2000.0 with its space motion.
struct CatalogueStar {
  double raDeg, decDeg;
  double pmRaCosDecMasPerYear, pmDecMasPerYear;
  double parallaxMas;
  double radialVelocityKmPerS;
};
// Index: ActiveSite::southern (Polaris, sigma Octantis).
extern const CatalogueStar kCatalogueStars[2];

// The air pressure of the standard atmosphere at an elevation, in hPa.
double standardPressureHpa(double elevationMetres);

// The conditions of the refraction model: air temperature, relative humidity, wavelength.
inline constexpr double kRefractionTemperatureC = 10.0;
inline constexpr double kRefractionHumidity = 0.5;
inline constexpr double kRefractionWavelengthUm = 0.55;

}  // namespace kov
