// The original finder's reticle, as it always was; a calibrated finder moves its marker.
#include <cmath>

#include "astro/Reduce.h"
#include "reticle/FinderMarks.h"
#include "reticle/Reticle.h"

namespace kov {

namespace {

class OriginalReticle final : public Reticle {
 public:
  bool original() const override { return true; }
  void drawLabels(Console& console, const ReticleScene& s) override { drawReticleLabels(console, s.site.southern, s.scheme); }
  void draw(Console& console, const ReticleScene& s) override {
    drawReticle(console, s.site.southern, s.geometry, s.scheme);
  }
  void drawMarker(Console& console, const ReticleScene& s) override {
    if (s.calibration.identity()) {
      drawStarMarker(console, s.markers, s.finder, s.site, s.geometry, s.settings, s.scheme);
      return;
    }
    // The calibrated place, refraction included, given to the original's marker as an
    // angle and a radius of its own.
    const std::size_t h = s.site.southern ? 1 : 0;
    const float a = s.finder.finderAngle * degToRad;
    float x = std::cos(a) * s.finder.markerRadius;
    float y = std::sin(a) * s.finder.markerRadius - s.geometry.unitsPerArcmin[h] * s.finder.poleRefraction;
    calibratePoint(x, y, s.calibration);
    FinderState turned = s.finder;
    turned.finderAngle = reduceInto(std::atan2(y, x) / degToRad, 360.0f);
    turned.markerRadius = std::hypot(x, y);
    turned.poleRefraction = 0;
    drawStarMarker(console, s.markers, turned, s.site, s.geometry, s.settings, s.scheme);
  }
};

}  // namespace

std::unique_ptr<Reticle> makeOriginalReticle() { return std::make_unique<OriginalReticle>(); }

}  // namespace kov
