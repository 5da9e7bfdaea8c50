#include "align/Alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "align/QualityGate.h"
#include "align/KnobTurns.h"

namespace kov::align {

namespace {
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

std::string arcmin(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f′", std::fabs(v));
  return buf;
}
}  // namespace

std::string altitudeAdvice(double e) { return e > 0 ? "lower " + arcmin(e) : "raise " + arcmin(e); }
bool axisEastOfPole(double e, bool southern) { return southern ? e < 0 : e > 0; }
std::string azimuthAdvice(double e, bool southern) {
  return axisEastOfPole(e, southern) ? "move west " + arcmin(e) : "move east " + arcmin(e);
}

std::string largerTurnAdvice(const Alignment& a, double targetArcmin) {
  if (!a.measured || !(a.uncertaintyArcmin > targetArcmin)) return "";
  char buf[200];
  std::snprintf(buf, sizeof buf, "the axis is known to ±%.2f′ only: turn the RA axis further (now %.0f°; 60° to 90° is best)",
                a.uncertaintyArcmin, a.largestTurnDeg);
  return buf;
}

namespace {
// The moves of an adjustment that ends the positive way (knobMoves' rule in arc minutes).
std::string movesInWords(double errorArcmin, double backlashArcmin, const char* positive, const char* negative) {
  std::string out;
  for (const double move : knobMoves(-errorArcmin, backlashArcmin)) {
    if (!out.empty()) out += ", then ";
    out += std::string(move > 0 ? positive : negative) + " " + arcmin(move);
  }
  return out;
}
}  // namespace

std::string altitudeAdvice(double e, double backlash) {
  return backlash > 0 ? movesInWords(e, backlash, "raise", "lower") : altitudeAdvice(e);
}
std::string azimuthAdvice(double e, bool southern, double backlash) {
  if (backlash <= 0) return azimuthAdvice(e, southern);
  return southern ? movesInWords(e, backlash, "move west", "move east") : movesInWords(e, backlash, "move east", "move west");
}

AlignmentError errorAgainstPole(const Vector3& axis, const Vector3& pole) {
  double axisAz = 0, axisAlt = 0, poleAz = 0, poleAlt = 0;
  azAltOf(axis, axisAz, axisAlt);
  azAltOf(pole, poleAz, poleAlt);
  double dAz = axisAz - poleAz;
  dAz -= 360.0 * std::round(dAz / 360.0);
  AlignmentError e;
  e.altitudeArcmin = (axisAlt - poleAlt) * 60.0;
  e.azimuthArcmin = dAz * std::cos(poleAlt / kRadToDeg) * 60.0;
  const double c = std::clamp(axis[0] * pole[0] + axis[1] * pole[1] + axis[2] * pole[2], -1.0, 1.0);
  const Vector3 x = {axis[1] * pole[2] - axis[2] * pole[1], axis[2] * pole[0] - axis[0] * pole[2],
                     axis[0] * pole[1] - axis[1] * pole[0]};
  e.totalArcmin = std::atan2(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), c) * kRadToDeg * 60.0;
  return e;
}

void describeAxis(const AlignSite& site, const Vector3& axis, double unixSeconds, bool refraction, Alignment& out) {
  const Horizon horizon(site, unixSeconds, refraction);
  out.referenceUnixSeconds = unixSeconds;
  out.axis = axis;
  const Vector3 pole = horizon.chosenPole(site);
  azAltOf(axis, out.axisAzDeg, out.axisAltDeg);
  azAltOf(pole, out.poleAzDeg, out.poleAltDeg);
  raDecOf(horizon.icrsOf(axis), out.axisRaDeg, out.axisDecDeg);
  out.error = errorAgainstPole(axis, pole);
}

Alignment measureAlignment(const AlignSite& site, const std::vector<SolvedFrame>& frames, bool refraction,
                           double referenceUnixSeconds) {
  Alignment out;
  std::vector<std::vector<Vector3>> grids;
  std::vector<SolvedFrame> used;
  std::vector<Horizon> horizons;
  double latest = 0;
  Vector3 towards{};
  for (const SolvedFrame& f : frames) {
    if (!f.solved) continue;
    const Horizon horizon(site, f.unixSeconds, refraction);
    if (!horizon.valid()) continue;
    grids.push_back(observedGrid(f, horizon));
    used.push_back(f);
    horizons.push_back(horizon);
    towards = horizon.pole();
    latest = std::max(latest, f.unixSeconds);
  }
  out.framesUsed = static_cast<int>(grids.size());
  if (grids.size() < 2) {
    out.reason = grids.empty() ? "no frame solved" : "only one frame solved; two or more at different RA turns are needed";
    return out;
  }
  const AxisFit fit = fitAxis(grids, towards);
  out.largestTurnDeg = fit.largestTurnDeg;
  out.residualArcsec = fit.residualArcsec;
  out.uncertaintyArcmin = fit.uncertaintyArcmin;
  if (!fit.found) {
    out.reason = fit.reason;
    return out;
  }
  const Quality quality = judgeFit(fit, used, horizons, towards);
  out.warnings = quality.warnings;
  if (!quality.refusal.empty()) {
    out.reason = quality.refusal;
    return out;
  }
  describeAxis(site, fit.axis, referenceUnixSeconds != 0 ? referenceUnixSeconds : latest, refraction, out);
  out.measured = true;
  if (const std::string advice = largerTurnAdvice(out, site.wantedArcmin); !advice.empty()) out.warnings.push_back(advice);
  return out;
}

}  // namespace kov::align
