#pragma once
// The finder's reticle: one of a small family behind one interface, chosen once at
// start-up. Each draws its static picture on both graphics pages, writes its labels on
// the text plane, and in every graphic cycle step erases the marks it drew on the drawing
// page and draws them at their places now.
#include <memory>
#include <string_view>

#include "records/ActiveSite.h"
#include "records/ColourScheme.h"
#include "records/FinderState.h"
#include "records/Settings.h"
#include "records/UtcInstant.h"
#include "astro/FinderDial.h"
#include "reticle/ReticleDrawing.h"
#include "reticle/ReticleGeometry.h"

namespace kov {

class Console;

// What a reticle draws from: the records of the run and the instant of the step.
struct ReticleScene {
  const ActiveSite& site;
  const FinderState& finder;
  const ReticleGeometry& geometry;
  const Settings& settings;
  const ColourScheme& scheme;
  const FinderCalibration& calibration;
  MarkerSlots& markers;  // the original's marker slots, one per page
  UtcInstant now;        // the instant of the step (or of the daily computation)
  int year = 2000;       // the zone calendar's year shown
};

class Reticle {
 public:
  virtual ~Reticle() = default;
  // The original's reticle: its labels are written with the graphic panel, as always.
  virtual bool original() const { return false; }
  virtual void drawLabels(Console& console, const ReticleScene& scene) = 0;
  // Page 0, then page 1; afterwards page 1 is the drawing page and page 0 is shown.
  virtual void draw(Console& console, const ReticleScene& scene) = 0;
  // On the drawing page, after setReticleView.
  virtual void drawMarker(Console& console, const ReticleScene& scene) = 0;
};

enum class ReticleKind { original, clock, stars };

std::unique_ptr<Reticle> makeReticle(ReticleKind kind);
// "original", "clock", "stars"; nullptr for any other name.
const ReticleKind* reticleKindNamed(std::string_view name);

}  // namespace kov
