#pragma once
// The reference star's next transits of the meridian: the upper one (hour angle 0, the
// star above the pole) and the lower one (hour angle 12 h).

namespace kov {

// Degrees of hour angle per minute of time. The 1992 formulas turn the sky at the mean
// sidereal rate of their own time scale; the rigorous model at the Earth rotation angle's
// rate (the star's apparent right ascension moves by less than a second of time a day).
inline constexpr double kModel1992HourAngleRate = 15.04106863875 / 60.0;
inline constexpr double kPreciseHourAngleRate = 360.0 * 1.00273781191135448 / 1440.0;

struct NextTransits {
  double minutesToUpper = 0, minutesToLower = 0;  // in (0, one sidereal day]
};

// From the star's hour angle now (degrees) and the rate at which it grows.
NextTransits nextTransits(double hourAngleDeg, double degreesPerMinute);

}  // namespace kov
