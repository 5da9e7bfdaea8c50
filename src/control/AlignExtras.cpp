#include "control/AlignExtras.h"

#include <cmath>
#include <cstdio>

#include "astro/PreciseModel.h"
#include "control/JsonText.h"

namespace kov {

namespace {

std::string num(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

double wordsBacklash(double arcminPerTurn, const AlignExtras& e) { return arcminPerTurn == 0 ? e.knobs.backlashArcmin : 0; }

}  // namespace

AlignExtras alignExtrasOf(const ActiveSite& site, const LongOptions& options) {
  AlignExtras e;
  e.knobs = {options.align.altitudeKnobArcmin, options.align.azimuthKnobArcmin, options.align.backlashArcmin};
  e.targetArcmin = options.align.target();
  e.airNamed = options.align.poleGiven || options.pressureHpa || options.temperatureC;
  e.truePole = options.align.truePole;
  e.pressureHpa = options.pressureHpa.value_or(standardPressureHpa(site.elevation));
  e.temperatureC = options.temperatureC.value_or(kRefractionTemperatureC);
  return e;
}

bool withinTarget(const align::Alignment& a, const AlignExtras& e) {
  return a.measured && e.targetArcmin && a.error.totalArcmin <= *e.targetArcmin;
}

std::string ExtraValue::json() const { return isText ? jsonString(text) : text; }

std::vector<ExtraValue> extraValues(const align::Alignment& a, const AlignExtras& e) {
  std::vector<ExtraValue> out;
  auto knob = [&](const char* name, double error, double perTurn) {
    if (perTurn == 0) return;
    const double turns = align::knobTurns(error, perTurn);
    out.push_back({std::string(name) + "Turns", num(turns, 3)});
    out.push_back({name, align::knobAdvice(turns, e.knobs.backlashArcmin / std::fabs(perTurn)), true});
  };
  knob("altitudeKnob", a.error.altitudeArcmin, e.knobs.altitudeArcminPerTurn);
  knob("azimuthKnob", a.error.azimuthArcmin, e.knobs.azimuthArcminPerTurn);
  if (e.knobs.backlashArcmin > 0) out.push_back({"backlashArcmin", num(e.knobs.backlashArcmin, 2)});
  if (e.targetArcmin) {
    out.push_back({"targetArcmin", num(*e.targetArcmin, 3)});
    out.push_back({"withinTarget", withinTarget(a, e) ? "true" : "false"});
  }
  if (e.airNamed) {
    out.push_back({"pole", e.truePole ? "true" : "refracted", true});
    out.push_back({"pressureHpa", num(e.pressureHpa, 1)});
    out.push_back({"temperatureC", num(e.temperatureC, 1)});
  }
  if (e.spreadArcsec) out.push_back({"spreadArcsec", num(*e.spreadArcsec, 2)});
  return out;
}

std::string altitudeWords(const align::Alignment& a, const AlignExtras& e) {
  return align::altitudeAdvice(a.error.altitudeArcmin, wordsBacklash(e.knobs.altitudeArcminPerTurn, e));
}

std::string azimuthWords(const align::Alignment& a, bool southern, const AlignExtras& e) {
  return align::azimuthAdvice(a.error.azimuthArcmin, southern, wordsBacklash(e.knobs.azimuthArcminPerTurn, e));
}

}  // namespace kov
