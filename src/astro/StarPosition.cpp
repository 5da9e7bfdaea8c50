#include "astro/StarPosition.h"

#include <algorithm>
#include <cmath>

#include "astro/Reduce.h"

namespace kov {

const ReferenceStar kReferenceStars[2] = {
    {35.683334f, 89.22611f, 48438.0f},    // Polaris, 1991-07-01
    {317.19193f, -88.95658f, 51543.0f}};  // sigma Octantis, 1999-12-31

namespace {

constexpr float kRaGeneral = 3.073f;        // seconds of time per year
constexpr float kRaPolar = 1.336f;          // seconds of time per year, times sin(ra) tan(dec)
constexpr float kDecRate = 20.04f;          // arcseconds per year, times cos(ra)
constexpr float kYearArcsec = 1314900.0f;   // 365.25 days times 3600 arcseconds

std::int16_t toInt16(float whole) {
  if (std::isnan(whole)) return 0;
  if (whole < -32768.0f) return -32768;
  if (whole > 32767.0f) return 32767;
  return static_cast<std::int16_t>(whole);
}

}  // namespace

Sexagesimal splitSexagesimal(float x) {
  const float whole = std::trunc(x);
  const float minutes = std::trunc((x - whole) * 60.0f);
  const float seconds = std::trunc((x - whole - minutes / 60.0f) * 3600.0f);
  return {toInt16(whole), toInt16(minutes), toInt16(seconds)};
}

void computeDailyStar(const ActiveSite& site, const TimeState& time, FinderState& finder) {
  const ReferenceStar& star = kReferenceStars[site.southern ? 1 : 0];
  const float ra0 = star.raAtEpoch * degToRad;
  const float dec0 = star.decAtEpoch * degToRad;
  const float annualRa = std::sin(ra0) * std::tan(dec0) * kRaPolar + kRaGeneral;
  const float annualDec = std::cos(ra0) * kDecRate;
  const float days = time.mjd - star.epochMjd;
  finder.raOfDate = days * annualRa * 15.0f / kYearArcsec + star.raAtEpoch;
  finder.decOfDate = days * annualDec / kYearArcsec + star.decAtEpoch;
  finder.polarDistance = 90.0f - std::fabs(finder.decOfDate);
  finder.polarDistanceArcmin = finder.polarDistance * 60.0f;
}

namespace {

// North of this latitude (or south of its negative) the pole is within a few polar
// distances of the zenith and the small-angle forms fail: the star passes near or round
// the zenith, and latitude + p cos h exceeds 90 degrees. There the altitude and the
// sideways offset that the model shows as its azimuth come from spherical trigonometry.
// Up to it every value is the original's, bit for bit; at it the two forms differ by the
// small-angle form's own error, p^2 / (2 (90 - latitude)): 2.3' for p = 37' (2026).
constexpr float kNearPoleLatitude = 85.0f;

// The hour angle as the finder shows it, and the marker's direction and distance.
void placeInFinder(bool southern, float unitsPerArcmin, float lst, FinderState& finder) {
  const float h = lst - finder.raOfDate;
  // The southern marker stands at the reticle label that names the finder hour angle.
  finder.finderAngle = southern ? reduceInto(270.0f - h, 360.0f)
                                : reduceInto(180.0f - finder.raOfDate + lst + 90.0f, 360.0f);
  finder.finderHourAngle = reduceInto((lst - finder.raOfDate + 270.0f) / 15.0f + 18.0f, 24.0f);
  finder.markerRadius = unitsPerArcmin * finder.polarDistanceArcmin;
}

// The small-angle forms of the altitude and of the azimuth: for a northern site the star's
// sideways offset from the meridian, for a southern one sigma Octantis' azimuth near 180.
void smallAnglePlace(bool southern, float latitude, float lst, FinderState& finder) {
  const float p = finder.polarDistanceArcmin;
  const float h = lst - finder.raOfDate;
  float cosH;
  if (southern) {
    finder.azimuth = reduceInto(std::sin(h * degToRad) * p / 60.0f + 180.0f, 360.0f);
    cosH = std::sin(reduceInto(h + 90.0f, 360.0f) * degToRad);
  } else {
    finder.azimuth = reduceInto(std::cos((finder.finderAngle + 180.0f) * degToRad) * p / 60.0f + 720.0f, 360.0f);
    cosH = std::sin((finder.finderAngle + 180.0f) * degToRad);
  }
  finder.altitude = (cosH * p + finder.poleRefraction) / 60.0f + latitude;
}

// The same values on the sphere, for sites near the pole: the altitude from the polar
// triangle, the sideways offset x from sin x = sin p sin h.
void sphericalPlace(bool southern, float latitude, float lst, FinderState& finder) {
  constexpr double kDeg = 3.14159265358979323846 / 180.0;
  const double p = static_cast<double>(finder.polarDistanceArcmin) / 60.0 * kDeg;
  const double h = (static_cast<double>(lst) - static_cast<double>(finder.raOfDate)) * kDeg;
  const double phi = static_cast<double>(latitude) * kDeg;
  const double sinAlt = std::sin(phi) * std::cos(p) + std::cos(phi) * std::sin(p) * std::cos(h);
  const double altitude = std::asin(std::clamp(sinAlt, -1.0, 1.0)) / kDeg;
  const double offset = std::asin(std::clamp(std::sin(p) * std::sin(h), -1.0, 1.0)) / kDeg;
  finder.azimuth = reduceInto(static_cast<float>(southern ? 180.0 + offset : 360.0 - offset), 360.0f);
  finder.altitude = static_cast<float>(altitude + static_cast<double>(finder.poleRefraction) / 60.0);
}

void splitFinderValues(FinderState& finder) {
  const Sexagesimal az = splitSexagesimal(finder.azimuth);
  finder.azimuthD = az.whole, finder.azimuthM = az.minutes, finder.azimuthS = az.seconds;
  const Sexagesimal alt = splitSexagesimal(finder.altitude);
  finder.altitudeD = alt.whole, finder.altitudeM = alt.minutes, finder.altitudeS = alt.seconds;
  const Sexagesimal fha = splitSexagesimal(finder.finderHourAngle);
  finder.finderHourAngleH = fha.whole, finder.finderHourAngleM = fha.minutes, finder.finderHourAngleS = fha.seconds;
}

}  // namespace

void computeFinderPlace(const ActiveSite& site, float unitsPerArcmin, const TimeState& time, FinderState& finder) {
  const bool southern = site.southern;
  placeInFinder(southern, unitsPerArcmin, time.localSiderealDeg, finder);
  if (site.latitude > kNearPoleLatitude)
    sphericalPlace(southern, site.latitude, time.localSiderealDeg, finder);
  else
    smallAnglePlace(southern, site.latitude, time.localSiderealDeg, finder);
  splitFinderValues(finder);
}

void splitLocalSidereal(TimeState& time) {
  const Sexagesimal ls = splitSexagesimal(time.localSidereal);
  time.localSiderealH = ls.whole, time.localSiderealM = ls.minutes, time.localSiderealS = ls.seconds;
}

void computeFinder(const ActiveSite& site, float unitsPerArcmin, TimeState& time, FinderState& finder) {
  computeFinderPlace(site, unitsPerArcmin, time, finder);
  splitLocalSidereal(time);
}

}  // namespace kov
