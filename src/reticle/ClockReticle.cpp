// A clock-dial finder: a 12-hour dial with 0 at the top, the pole cross, the reference
// star's ring of this year and the rings of the decades around it, and the star at its
// clock position.
#include <cmath>
#include <string>
#include <vector>

#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "astro/PreciseModel.h"
#include "reticle/FinderMarks.h"
#include "reticle/Reticle.h"
#include "reticle/ReticleKinds.h"

namespace kov {

namespace {

class ClockReticle final : public Reticle {
 public:
  void drawLabels(Console& console, const ReticleScene& s) override {
    rings(s);
    writeDialNumbers(console, kClockDialRadius, s.scheme);
    console.setTextColour(s.scheme.labelColour);
    const float cx = kDialCentreX, cy = kDialCentreY;
    // The year's ring labelled upper left, the decades' upper right, spread out in angle.
    for (std::size_t i = 0; i < ringYears_.size(); ++i) {
      const double a = (ringYears_[i] == year_ ? -45.0 : 15.0 + 25.0 * static_cast<double>(i)) * 3.14159265358979 / 180;
      const float r = ringRadii_[i];
      labelAt(console, cx + r * static_cast<float>(std::sin(a)), cy + r * static_cast<float>(std::cos(a)) + 8,
              std::to_string(ringYears_[i]), ringYears_[i] == year_);
    }
    console.setTextColour(7);
  }

  void draw(Console& console, const ReticleScene& s) override {
    rings(s);
    for (int page = 0; page <= 1; ++page) {
      console.gfxSelectPages(page, 1 - page);
      setReticleView(console);
      drawDiscAndDial(console, kClockDialRadius, s.scheme);
      // This year's ring solid, the decades' dashed, so that the star's own ring stands out.
      for (std::size_t i = 0; i < ringYears_.size(); ++i) {
        if (ringYears_[i] == year_) console.gfxCircle(kDialCentreX, kDialCentreY, ringRadii_[i], s.scheme.scaleColour);
        else drawDashedCircle(console, ringRadii_[i], s.scheme.reticleColour);
      }
    }
  }

  void drawMarker(Console& console, const ReticleScene& s) override {
    const bool southern = s.site.southern;
    Mark m;
    m.reference = true;
    placeOnDial(s.finder.finderHourAngle, s.finder.polarDistanceArcmin, southern, s.finder.poleRefraction,
                clockUnitsPerArcmin(southern), s.calibration, m.x, m.y);
    marks_.redraw(console, std::span<const Mark>(&m, 1), s.settings.starSize, s.scheme);
  }

 private:
  // The rings of this decade's first year and of the two decades after it, and this year's.
  void rings(const ReticleScene& s) {
    const bool southern = s.site.southern;
    if (year_ == s.year && southern_ == southern && !ringYears_.empty()) return;
    year_ = s.year;
    southern_ = southern;
    ringRadii_.clear();
    const int decade = s.year - (s.year % 10 + 10) % 10;
    ringYears_ = {decade, decade + 10, decade + 20};
    if (s.year != decade) ringYears_.push_back(s.year);
    for (const int y : ringYears_)
      ringRadii_.push_back(static_cast<float>(polarDistanceArcminInYear(kCatalogueStars[southern ? 1 : 0], y)) *
                           clockUnitsPerArcmin(southern));
  }

  int year_ = 0;
  bool southern_ = false;
  std::vector<int> ringYears_;
  std::vector<float> ringRadii_;
  MovingMarks marks_;
};

}  // namespace

std::unique_ptr<Reticle> makeClockReticle() { return std::make_unique<ClockReticle>(); }

}  // namespace kov
