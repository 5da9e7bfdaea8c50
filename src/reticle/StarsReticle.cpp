// A star-pattern finder: the reference star and the guide stars around the pole, each on
// its ring, inside a 12-hour dial. The guide stars' places always come from the rigorous
// reduction; the reference star's from the model in force.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "astro/GuideStars.h"
#include "reticle/FinderMarks.h"
#include "reticle/Reticle.h"
#include "reticle/ReticleKinds.h"

namespace kov {

namespace {

class StarsReticle final : public Reticle {
 public:
  // The dial's numbers, then each star's name beside its own dot: the dots turn with the sky,
  // so the names are placed again whenever a dot moves to another text cell (drawMarker).
  void drawLabels(Console& console, const ReticleScene& s) override {
    placeMarks(s);
    shown_.clear();
    writeNames(console, s);
  }

  void draw(Console& console, const ReticleScene& s) override {
    const bool southern = s.site.southern;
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
    placeMarks(s);
    moving_.redraw(console, marks_, s.settings.starSize, s.scheme);
    if (namePlaces(s) != shown_) writeNames(console, s);
  }

 private:
  // Where a name stands on the text plane: its first cell and its width in cells.
  struct NamePlace {
    int row = 0, column = 0, width = 0;
    bool operator==(const NamePlace&) const = default;
  };

  // The guide stars' dots, then the reference star's (last, so that its marker stays on top).
  void placeMarks(const ReticleScene& s) {
    const bool southern = s.site.southern;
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
    Mark& m = marks_.back();
    m.reference = true;
    placeOnDial(s.finder.finderHourAngle, s.finder.polarDistanceArcmin, southern, s.finder.poleRefraction, k,
                s.calibration, m.x, m.y);
  }

  // The name of each mark, in the order of marks_ (Shift-JIS).
  std::string nameOf(std::size_t i, bool southern) const {
    if (marks_[i].reference) return shiftJisBytes(southern ? "σ" : "α");
    return shiftJisBytes(guideStars(southern)[i].label);
  }

  // Each name starts just right of its dot (clear of the reference star's ring and cross),
  // or ends just left of it where the right side runs out of the 50 columns over the reticle.
  std::vector<NamePlace> namePlaces(const ReticleScene& s) const {
    const bool southern = s.site.southern;
    std::vector<NamePlace> places;
    for (std::size_t i = 0; i < marks_.size(); ++i) {
      const Mark& m = marks_[i];
      const int width = static_cast<int>(nameOf(i, southern).size());
      const float clear = m.reference ? kReferenceNameClearance : kGuideNameClearance;
      int row = 0, column = 0;
      cellOver(m.x + clear, m.y, row, column);
      if (column + width - 1 > kColumnsOverReticle) {
        cellOver(m.x - clear, m.y, row, column);
        column = std::max(1, column - width + 1);
      }
      places.push_back({row, column, width});
    }
    return places;
  }

  // Blanks the names where they stood, writes the dial's numbers again (a name may have
  // stood over one) and the names where they stand now.
  void writeNames(Console& console, const ReticleScene& s) {
    console.setTextColour(7);
    for (const NamePlace& place : shown_) {
      console.setCursor(place.row, place.column);
      console.writeText(std::string(static_cast<std::size_t>(place.width), ' '));
    }
    writeDialNumbers(console, kStarsDialRadius, s.scheme);
    shown_ = namePlaces(s);
    console.setTextColour(s.scheme.labelColour);
    const bool southern = s.site.southern;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
      console.setCursor(shown_[i].row, shown_[i].column);
      console.writeText(nameOf(i, southern));
    }
    console.setTextColour(7);
  }

  // Logical units between a dot and its name: past the reference star's marker (its disc,
  // ring and cross reach about 17 units), and a little way from a guide star's dot.
  static constexpr float kReferenceNameClearance = 20.0f, kGuideNameClearance = 6.0f;
  static constexpr int kColumnsOverReticle = 50;

  GuideStarPlaces guides_;
  std::vector<Mark> marks_;
  MovingMarks moving_;
  std::vector<NamePlace> shown_;  // the names on the screen now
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
