#include "reticle/ReticleDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "machine/Console.h"
#include "machine/ShiftJis.h"

namespace kov {

namespace {

// The window of the reticle in logical units, the same on both axes.
constexpr float kWindowLow = -80, kWindowHigh = 479;
// Half the side of the square saved under the marker.
constexpr int kSaveHalf = 16;

struct Label {
  const char* text;
  int northRow, northColumn, southRow, southColumn;
};
constexpr Label kLabels[] = {
    {"0", 3, 26, 4, 26},     {"6", 13, 5, 13, 44},    {"12", 23, 24, 22, 24},
    {"18", 13, 46, 14, 7},   {"1985", 12, 46, 12, 10}, {"2015", 12, 31, 12, 1},
};

void drawTick(Console& console, const TickMark& t, int colour) { console.gfxLine(t.x1, t.y1, t.x2, t.y2, colour); }

template <typename Table>
void drawTable(Console& console, const Table& table, int colour) {
  for (const TickMark& t : table) drawTick(console, t, colour);
}

void drawNorthernArrows(Console& console, int colour) {
  console.gfxLine(300, 210, 350, 199, colour);  // inner arrow, tip next to the inner band circle
  console.gfxLine(300, 210, 250, 210, colour);  // leader under "2015"
  console.gfxLine(350, 199, 340, 205, colour);
  console.gfxLine(426, 210, 375, 199, colour);  // outer arrow, tip next to the outermost year mark
  console.gfxLine(426, 210, 470, 210, colour);  // leader under "1985"
  console.gfxLine(375, 199, 385, 205, colour);
}

void drawSouthernArrows(Console& console, const ReticleGeometry& g, int colour) {
  const float cx = g.centreX, cy = g.centreY;
  const float tx = cx - g.southRingRadius;
  // The outer tip is the last mark of the southern scale on the left axis.
  const float e = g.southScaleTicks[3][6].x1;
  console.gfxLine(tx, cy, cx - 197, cy + 12, colour);
  console.gfxLineTo(cx - 132, cy + 12, colour);  // leader under "1985"
  console.gfxLine(tx, cy, cx - 211, cy + 7, colour);
  console.gfxLine(tx, cy, cx - 207, cy + 1, colour);
  console.gfxLine(e, cy, e - 20, cy + 12, colour);
  console.gfxLineTo(e - 85, cy + 12, colour);  // leader under "2015", clipped at the left edge
  console.gfxLine(e, cy, e - 10, cy + 1, colour);
  console.gfxLine(e, cy, e - 6, cy + 7, colour);
}

void drawReticlePage(Console& console, bool southern, const ReticleGeometry& g, const ColourScheme& scheme) {
  const float cx = g.centreX, cy = g.centreY;
  console.gfxCircle(cx, cy, 330, scheme.discEdgeColour);
  console.gfxPaint(cx, cy, scheme.discColour, scheme.discEdgeColour);
  console.gfxCircle(cx, cy, g.bandOuterRadius, scheme.reticleColour);
  console.gfxCircle(cx, cy, g.bandInnerRadius, scheme.reticleColour);
  console.gfxCircle(cx, cy, g.bandMiddleRadius, scheme.reticleColour);
  console.gfxCircle(cx, cy, g.southRingRadius, scheme.scaleColour);
  console.gfxLine(-80, cy, 480, cy, scheme.scaleColour);
  console.gfxLine(cx, -80, cx, 480, scheme.scaleColour);
  if (southern) {
    drawSouthernArrows(console, g, scheme.reticleColour);
    for (const auto& axis : g.southScaleTicks) drawTable(console, axis, scheme.scaleColour);
  } else {
    drawNorthernArrows(console, scheme.reticleColour);
  }
  drawTable(console, g.bandOuterHourTicks, scheme.reticleColour);
  drawTable(console, g.bandInnerHourTicks, scheme.reticleColour);
  drawTable(console, g.bandOuterFineTicks, scheme.reticleColour);
  drawTable(console, g.bandInnerFineTicks, scheme.reticleColour);
  drawTable(console, g.southRingHourTicks, scheme.reticleColour);
  drawTable(console, g.southRingFineTicks, scheme.reticleColour);
  for (const auto& axis : g.yearTicks) drawTable(console, axis, scheme.reticleColour);
}

// Nearest integer, ties to even, kept within the 16-bit range (a value that is not a
// number goes to the centre, where it can do no harm).
std::int16_t roundToInt16(float v, float fallback) {
  if (std::isnan(v)) v = fallback;
  const float r = std::nearbyint(v);
  return static_cast<std::int16_t>(std::clamp(r, static_cast<float>(std::numeric_limits<std::int16_t>::min()),
                                              static_cast<float>(std::numeric_limits<std::int16_t>::max())));
}

// The centre of the saved square: the marker centre rounded, moved inward where the
// square would reach outside the window. The square then still holds every part of the
// marker that the window shows.
std::int16_t squareCentre(float mark, float fallback) {
  const std::int16_t rounded = roundToInt16(mark, fallback);
  return static_cast<std::int16_t>(std::clamp<int>(rounded, static_cast<int>(kWindowLow) + kSaveHalf,
                                                   static_cast<int>(kWindowHigh) - kSaveHalf));
}

}  // namespace

void setReticleView(Console& console) {
  console.gfxSetWindow(kWindowLow, kWindowLow, kWindowHigh, kWindowHigh);
  console.gfxSetViewport(0, 0, 399, 399);
}

void drawReticleLabels(Console& console, bool southern, const ColourScheme& scheme) {
  console.setTextColour(scheme.labelColour);
  for (const Label& label : kLabels) {
    if (southern) console.setCursor(label.southRow, label.southColumn);
    else console.setCursor(label.northRow, label.northColumn);
    console.writeText(shiftJisBytes(label.text));
  }
  console.setTextColour(7);
}

void drawReticle(Console& console, bool southern, const ReticleGeometry& geometry, const ColourScheme& scheme) {
  for (int page = 0; page <= 1; ++page) {
    console.gfxSelectPages(page, 1 - page);
    setReticleView(console);
    drawReticlePage(console, southern, geometry, scheme);
  }
}

void drawStarMarker(Console& console, MarkerSlots& slots, const FinderState& finder, const ActiveSite& site,
                    const ReticleGeometry& geometry, const Settings& settings, const ColourScheme& scheme) {
  MarkerSlot& slot = slots[static_cast<std::size_t>(console.graphics().drawingPage & 1)];
  const float half = static_cast<float>(kSaveHalf);
  if (slot.drawn == 1) {
    console.gfxPutImage(static_cast<float>(slot.saveX) - half, static_cast<float>(slot.saveY) - half, slot.saveImage);
  }
  const std::size_t h = site.southern ? 1 : 0;
  const float a = finder.finderAngle * degToRad;
  const float r = finder.markerRadius;
  slot.markX = geometry.centreX + std::cos(a) * r;
  slot.markY = std::sin(a) * r + (geometry.centreY - geometry.unitsPerArcmin[h] * finder.poleRefraction);
  slot.saveX = squareCentre(slot.markX, geometry.centreX);
  slot.saveY = squareCentre(slot.markY, geometry.centreY);
  const float sx = static_cast<float>(slot.saveX), sy = static_cast<float>(slot.saveY);
  console.gfxGetImage(sx - half, sy - half, sx + half, sy + half, slot.saveImage);
  slot.drawn = 1;
  console.gfxCircle(slot.markX, slot.markY, markerRadiusFactor * settings.starSize, scheme.starColour);
}

}  // namespace kov
