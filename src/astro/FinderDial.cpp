#include "astro/FinderDial.h"

#include <cmath>

namespace kov {

namespace {

constexpr double kPi = 3.14159265358979323846;

double reduce360(double a) {
  double r = a - 360.0 * std::floor(a / 360.0);
  return r >= 360.0 ? r - 360.0 : r;
}

}  // namespace

double dialAngleOfFinderHourAngle(double f, bool southern) {
  return reduce360(southern ? 15.0 * f : 360.0 - 15.0 * f);
}

double calibratedDialAngle(double a, const FinderCalibration& c) {
  return reduce360((c.mirror ? -a : a) + static_cast<double>(c.rotationDeg));
}

void calibratePoint(float& x, float& y, const FinderCalibration& c) {
  if (c.mirror) x = -x;
  if (c.rotationDeg == 0) return;
  // Clockwise on the dial: a point at dial angle a moves to a + rotation.
  const double d = static_cast<double>(c.rotationDeg) * kPi / 180.0;
  const double cs = std::cos(d), sn = std::sin(d);
  const double nx = x * cs + y * sn, ny = y * cs - x * sn;
  x = static_cast<float>(nx);
  y = static_cast<float>(ny);
}

ClockPosition clockPositionOf(double f, bool southern, const FinderCalibration& c) {
  ClockPosition p;
  p.angleDeg = calibratedDialAngle(dialAngleOfFinderHourAngle(f, southern), c);
  p.hours = p.angleDeg / 30.0;
  const auto minutes = static_cast<std::int32_t>(std::lround(p.hours * 60.0)) % 720;
  p.h = static_cast<std::int16_t>(minutes / 60);
  p.mm = static_cast<std::int16_t>(minutes % 60);
  return p;
}

DialReading readDial(double f, bool southern, const FinderCalibration& calibration, double degreesPerMinute,
                     std::int64_t zoneSeconds, std::int32_t offsetMinutes,
                     const std::function<std::int32_t(std::int64_t)>& offsetMinutesAt) {
  DialReading r;
  r.clock = clockPositionOf(f, southern, calibration);
  r.transits = nextTransits((f - 12.0) * 15.0, degreesPerMinute);
  r.zoneSeconds = zoneSeconds;
  const std::int64_t utNow = zoneSeconds - std::int64_t{offsetMinutes} * 60;
  auto zoneTimeAt = [&](double minutes, std::int64_t& zone, std::int32_t& offset) {
    const std::int64_t ut = utNow + std::llround(minutes * 60.0);
    offset = offsetMinutesAt(ut);
    zone = ut + std::int64_t{offset} * 60;
  };
  zoneTimeAt(r.transits.minutesToUpper, r.upperZoneSeconds, r.upperOffsetMinutes);
  zoneTimeAt(r.transits.minutesToLower, r.lowerZoneSeconds, r.lowerOffsetMinutes);
  return r;
}

}  // namespace kov
