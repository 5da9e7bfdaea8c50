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

// Refraction near the horizon: Saemundsson's formula for a true altitude (degrees) scaled
// for the air's pressure (hPa) and temperature (degrees C), in arcminutes.
double saemundssonRefractionArcmin(double altitudeDeg, double pressureHpa, double temperatureC);
// The refraction the precise model applies: ERFA's (erfaArcmin) from the top of the blend
// up, Saemundsson's below its bottom, and between them a blend whose value and slope
// run on smoothly into both.
inline constexpr double kRefractionBlendBottomDeg = 3.0, kRefractionBlendTopDeg = 5.0;
double horizonRefractionArcmin(double altitudeDeg, double erfaArcmin, double pressureHpa, double temperatureC);

}  // namespace kov
