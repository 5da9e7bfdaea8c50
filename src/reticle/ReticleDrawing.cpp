#include "reticle/ReticleDrawing.h"

#include "platform/Console.h"

namespace kov {
void setReticleView(Console& console) {
  console.gfxSetWindow(-80, -80, 479, 479);
  console.gfxSetViewport(0, 0, 399, 399);
}
void drawReticleLabels(Console&, std::int16_t, const ColourScheme&) {}
void drawReticle(Console&, std::int16_t, const ReticleGeometry&, const ColourScheme&) {}
void drawStarMarker(Console&, MarkerSlots&, const FinderState&, const ActiveSite&, const ReticleGeometry&,
                    const Settings&, const ColourScheme&) {}
}  // namespace kov
