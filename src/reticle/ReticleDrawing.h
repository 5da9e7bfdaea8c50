#pragma once
// Reticle drawing, its labels and the moving star marker.
#include <array>
#include <cstdint>

#include "records/ActiveSite.h"
#include "records/ColourScheme.h"
#include "records/FinderState.h"
#include "records/Settings.h"
#include "machine/Graphics.h"
#include "reticle/ReticleGeometry.h"

namespace kov {

class Console;

struct MarkerSlot {
  std::int16_t drawn = 0;
  std::int16_t saveX = 0, saveY = 0;
  float markX = 0, markY = 0;
  GfxImage saveImage;
};
using MarkerSlots = std::array<MarkerSlot, 2>;  // one per graphics page

inline constexpr float markerRadiusFactor = 1.2f;

void setReticleView(Console& console);
void drawReticleLabels(Console& console, bool southern, const ColourScheme& scheme);
void drawReticle(Console& console, bool southern, const ReticleGeometry& geometry, const ColourScheme& scheme);
void drawStarMarker(Console& console, MarkerSlots& slots, const FinderState& finder, const ActiveSite& site,
                    const ReticleGeometry& geometry, const Settings& settings, const ColourScheme& scheme);

}  // namespace kov
