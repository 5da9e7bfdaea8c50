#include "astro/StarPosition.h"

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
  const ReferenceStar& star = kReferenceStars[site.southern == 1 ? 1 : 0];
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

void computeFinder(const ActiveSite& site, float unitsPerArcmin, TimeState& time, FinderState& finder) {
  const bool southern = site.southern == 1;
  const float lst = time.localSiderealDeg;
  const float p = finder.polarDistanceArcmin;
  const float r = finder.poleRefraction;
  const float h = lst - finder.raOfDate;

  // The southern marker stands at the reticle label that names the finder hour angle.
  finder.finderAngle = southern ? reduceInto(270.0f - h, 360.0f)
                                : reduceInto(180.0f - finder.raOfDate + lst + 90.0f, 360.0f);
  finder.finderHourAngle = reduceInto((lst - finder.raOfDate + 270.0f) / 15.0f + 18.0f, 24.0f);

  float cosH;
  if (southern) {
    // True azimuth from north through east: sigma Octantis stands near 180 degrees.
    finder.azimuth = reduceInto(std::sin(h * degToRad) * p / 60.0f + 180.0f, 360.0f);
    cosH = std::sin(reduceInto(h + 90.0f, 360.0f) * degToRad);
  } else {
    finder.azimuth = reduceInto(std::cos((finder.finderAngle + 180.0f) * degToRad) * p / 60.0f + 720.0f, 360.0f);
    cosH = std::sin((finder.finderAngle + 180.0f) * degToRad);
  }
  finder.altitude = (cosH * p + r) / 60.0f + site.latitude;

  const Sexagesimal az = splitSexagesimal(finder.azimuth);
  finder.azimuthD = az.whole, finder.azimuthM = az.minutes, finder.azimuthS = az.seconds;
  const Sexagesimal alt = splitSexagesimal(finder.altitude);
  finder.altitudeD = alt.whole, finder.altitudeM = alt.minutes, finder.altitudeS = alt.seconds;

  finder.markerRadius = unitsPerArcmin * p;

  const Sexagesimal fha = splitSexagesimal(finder.finderHourAngle);
  finder.finderHourAngleH = fha.whole, finder.finderHourAngleM = fha.minutes, finder.finderHourAngleS = fha.seconds;
  const Sexagesimal ls = splitSexagesimal(time.localSidereal);
  time.localSiderealH = ls.whole, time.localSiderealM = ls.minutes, time.localSiderealS = ls.seconds;
}

}  // namespace kov
