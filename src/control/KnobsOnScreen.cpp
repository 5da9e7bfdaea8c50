#include "control/KnobsOnScreen.h"

#include <cstdio>

namespace kov {

namespace {

std::string figure(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

void KnobsOnScreen::adjusting(const align::Alignment& a) {
  calibration_.frame(a.error);
  quiet_.add(a.axis, a.error.totalArcmin);
  totalArcmin_ = a.error.totalArcmin;
}

void KnobsOnScreen::restart() {
  calibration_.stop();  // the knobs' figures hold for the new positions too
  quiet_.clear();
  note_.clear();
}

bool KnobsOnScreen::typed(int key) {
  using align::CalibrationStep;
  if (key == 'k' || key == 'K') {
    calibration_.next();
    note_.clear();
    return true;
  }
  if (calibration_.step() != CalibrationStep::done) return false;
  if (key == 'y' || key == 'Y') {
    const std::vector<ConfigOption> options = measuredOptions();
    const std::string why = configPath_.empty() ? "no HOME or XDG_CONFIG_HOME: kov.conf has no place"
                                                : writeConfigOptions(configPath_, options);
    if (why.empty()) {
      note_ = "kov.conf:";
      for (const auto& [name, value] : options) note_ += " " + name + "=" + value;
    } else {
      note_ = why;
    }
    calibration_.next();
    return true;
  }
  if (key == 'n' || key == 'N') {
    calibration_.next();
    return true;
  }
  return false;
}

bool KnobsOnScreen::turned(int framesOnTheirWay) {
  using align::CalibrationStep;
  const CalibrationStep step = calibration_.step();
  if (step == CalibrationStep::off || step == CalibrationStep::done) return false;
  calibration_.turned(framesOnTheirWay);
  return true;
}

void KnobsOnScreen::show(AlignView& view, const Catalogue& catalogue) const {
  view.knobs = knobs();
  view.targetArcmin = extras_.targetArcmin;
  view.spreadArcsec = quiet_.spreadArcsec();
  view.spreadTooLarge = view.spreadArcsec && align::spreadTooLarge(*view.spreadArcsec, totalArcmin_, extras_.targetArcmin);
  if (view.spreadTooLarge && view.noteLine.empty())
    view.noteLine = catalogue.tr("軸のばらつきが追っているずれより大きい。カメラの固定と架台のたわみを確かめる");
  view.calibration = calibration_;
  view.calibrationNote = note_;
}

align::Knobs KnobsOnScreen::knobs() const {
  align::Knobs k = extras_.knobs;
  if (const auto f = calibration_.altitude()) k.altitudeArcminPerTurn = f->arcminPerTurn;
  if (const auto f = calibration_.azimuth()) k.azimuthArcminPerTurn = f->arcminPerTurn;
  if (const auto b = calibration_.backlashArcmin()) k.backlashArcmin = *b;
  return k;
}

std::vector<ConfigOption> KnobsOnScreen::measuredOptions() const {
  std::vector<ConfigOption> out;
  if (const auto f = calibration_.altitude()) out.emplace_back("altitude-knob", figure(f->arcminPerTurn));
  if (const auto f = calibration_.azimuth()) out.emplace_back("azimuth-knob", figure(f->arcminPerTurn));
  if (const auto b = calibration_.backlashArcmin()) out.emplace_back("backlash", figure(*b));
  return out;
}

}  // namespace kov
