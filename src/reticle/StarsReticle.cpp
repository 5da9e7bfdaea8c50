// A star-pattern finder: the reference star and the guide stars around the pole, each on
// its ring, inside a 12-hour dial. The guide stars' places always come from the rigorous
// reduction; the reference star's from the model in force.
#include <cmath>
#include <string>
#include <vector>

#include "astro/GuideStars.h"
#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "reticle/FinderMarks.h"
#include "reticle/Reticle.h"
#include "reticle/ReticleKinds.h"

namespace kov {

namespace {

class StarsReticle final : public Reticle {
 public:
  void drawLabels(Console& console, const ReticleScene& s) override {
    const bool southern = s.site.southern == 1;
    guides_.reduce(southern, s.now);
    writeDialNumbers(console, kStarsDialRadius, s.scheme);
    console.setTextColour(s.scheme.labelColour);
    const float k = starsUnitsPerArcmin(southern);
    const float cx = kDialCentreX, cy = kDialCentreY;
    labelAt(console, cx + 4, cy + s.finder.polarDistanceArcmin * k + 10, sj(southern ? "σ" : "α"));
    const std::span<const GuideStar> stars = guideStars(southern);
    for (std::size_t i = 0; i < guides_.count(); ++i) {
      // Alternately upper left and lower left on the rings, so that close rings keep
      // their labels apart.
      const float r = static_cast<float>(guides_.polarDistanceArcmin(i)) * k;
      const float up = i % 2 == 0 ? 1.0f : -1.0f;
      labelAt(console, cx - r * 0.5f, cy + up * r * 0.866f + (up > 0 ? 10.0f : -2.0f), sj(stars[i].label), true);
    }
    console.setTextColour(7);
  }

  void draw(Console& console, const ReticleScene& s) override {
    const bool southern = s.site.southern == 1;
    guides_.reduce(southern, s.now);
    const float k = starsUnitsPerArcmin(southern);
    for (int page = 0; page <= 1; ++page) {
      console.gfxSelectPages(page, 1 - page);
      setReticleView(console);
      drawDiscAndDial(console, kStarsDialRadius, s.scheme);
      console.gfxCircle(kDialCentreX, kDialCentreY, s.finder.polarDistanceArcmin * k, s.scheme.scaleColour);
      for (std::size_t i = 0; i < guides_.count(); ++i)
        console.gfxCircle(kDialCentreX, kDialCentreY, static_cast<float>(guides_.polarDistanceArcmin(i)) * k,
                          s.scheme.reticleColour);
    }
  }

  void drawMarker(Console& console, const ReticleScene& s) override {
    const bool southern = s.site.southern == 1;
    guides_.reduce(southern, s.now);
    const float k = starsUnitsPerArcmin(southern);
    marks_.resize(guides_.count() + 1);
    const double era = earthRotationAngleOf(s.now);
    for (std::size_t i = 0; i < guides_.count(); ++i) {
      const StarPlace g = guides_.placeAt(i, s.site.longitude, era);
      Mark& m = marks_[i];
      placeOnDial(g.hourAngleDeg / 15.0 + 12.0, g.polarDistanceArcmin, southern, s.finder.poleRefraction, k,
                  s.calibration, m.x, m.y);
    }
    // The reference star last, so that its marker stays on top.
    Mark& m = marks_.back();
    m.reference = true;
    placeOnDial(s.finder.finderHourAngle, s.finder.polarDistanceArcmin, southern, s.finder.poleRefraction, k,
                s.calibration, m.x, m.y);
    moving_.redraw(console, marks_, s.settings.starSize, s.scheme);
  }

 private:
  GuideStarPlaces guides_;
  std::vector<Mark> marks_;
  MovingMarks moving_;
};

}  // namespace

std::unique_ptr<Reticle> makeStarsReticle() { return std::make_unique<StarsReticle>(); }

std::unique_ptr<Reticle> makeReticle(ReticleKind kind) {
  switch (kind) {
    case ReticleKind::clock: return makeClockReticle();
    case ReticleKind::stars: return makeStarsReticle();
    case ReticleKind::original: break;
  }
  return makeOriginalReticle();
}

const ReticleKind* reticleKindNamed(std::string_view name) {
  static constexpr ReticleKind kKinds[] = {ReticleKind::original, ReticleKind::clock, ReticleKind::stars};
  if (name == "original") return &kKinds[0];
  if (name == "clock") return &kKinds[1];
  if (name == "stars") return &kKinds[2];
  return nullptr;
}

}  // namespace kov
