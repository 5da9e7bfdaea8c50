#include "reticle/FinderMarks.h"

#include <algorithm>
#include <cmath>

#include "machine/Console.h"
#include "machine/ShiftJis.h"

namespace kov {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kWindowLow = -80, kWindowHigh = 479;
constexpr float kPixelsPerUnit = 399.0f / 559.0f;
// The cross reaches this far out of the ring, well clear of the rings around the star
// even where a braille cell or a monochrome screen runs them together.
constexpr float kArmLength = 16;
// The widest mark, the reference star's at star size 13, reaches 1.2 x 13 + 5 + 16 units
// from its centre; a guide star's 2.5.
constexpr float kSaveHalfMost = 38;

float ringRadius(float starSize) { return std::max(1.2f * starSize, 1.5f) + 5.0f; }

void drawMark(Console& console, const Mark& m, float starSize, const ColourScheme& scheme) {
  if (!m.reference) {
    console.gfxCircle(m.x, m.y, 2.5f, scheme.starColour);
    console.gfxCircle(m.x, m.y, 1.2f, scheme.starColour);
    return;
  }
  const int ring = markerRingColour(scheme);
  const float r = ringRadius(starSize);
  // A clear disc around the star first: the rings it stands on are cut away there, so
  // that the marker shows as a gap in them even where all lines have one colour.
  const float halo = r + 3;
  for (float dy = -halo; dy <= halo; dy += 0.7f) {
    const float dx = std::sqrt(std::max(halo * halo - dy * dy, 0.0f));
    console.gfxLine(m.x - dx, m.y + dy, m.x + dx, m.y + dy, scheme.discColour);
  }
  console.gfxCircle(m.x, m.y, std::max(1.2f * starSize, 1.5f), scheme.starColour);
  console.gfxCircle(m.x, m.y, 0.8f, scheme.starColour);
  console.gfxCircle(m.x, m.y, r, ring);
  for (const auto& [dx, dy] : {std::pair{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}})
    console.gfxLine(m.x + dx * (r + 2), m.y + dy * (r + 2), m.x + dx * (r + kArmLength), m.y + dy * (r + kArmLength), ring);
}

// Half the side of the square saved under a mark: all of the mark and a unit to spare.
float saveHalf(const Mark& m, float starSize) {
  return m.reference ? std::min(std::ceil(ringRadius(starSize) + kArmLength + 1), kSaveHalfMost) : 4.0f;
}

float squareCentre(float v, float half) {
  if (std::isnan(v)) v = kDialCentreX;
  return std::clamp(std::nearbyint(v), kWindowLow + half, kWindowHigh - half);
}

}  // namespace

void placeOnDial(double f, double p, bool southern, float refraction, float k, const FinderCalibration& c, float& x,
                 float& y) {
  const double a = dialAngleOfFinderHourAngle(f, southern) * kPi / 180.0;
  float dx = static_cast<float>(std::sin(a) * p * k);
  float dy = static_cast<float>(std::cos(a) * p * k) - k * refraction;
  calibratePoint(dx, dy, c);
  x = kDialCentreX + dx;
  y = kDialCentreY + dy;
}

void cellOver(float x, float y, int& row, int& column) {
  const float px = (x - kWindowLow) * kPixelsPerUnit, py = (kWindowHigh - y) * kPixelsPerUnit;
  column = std::clamp(static_cast<int>(std::floor(px / 8.0f)) + 1, 1, 50);
  row = std::clamp(static_cast<int>(std::floor(py / 16.0f)) + 1, 1, 25);
}

void labelAt(Console& console, float x, float y, std::string_view sjis, bool left) {
  int row = 0, column = 0;
  cellOver(x, y, row, column);
  const int width = static_cast<int>(sjis.size());
  if (left) column -= width - 1;
  column = std::clamp(column, 1, 51 - width);
  console.setCursor(row, column);
  console.writeText(sjis);
}

int markerRingColour(const ColourScheme& scheme) { return scheme.starColour; }

void drawDiscAndDial(Console& console, float r, const ColourScheme& scheme) {
  const float cx = kDialCentreX, cy = kDialCentreY;
  console.gfxCircle(cx, cy, 330, scheme.discEdgeColour);
  console.gfxPaint(cx, cy, scheme.discColour, scheme.discEdgeColour);
  console.gfxCircle(cx, cy, r, scheme.reticleColour);
  for (int i = 0; i < 72; ++i) {
    // A mark every 10 minutes of the dial (5 degrees), longer every hour.
    const double a = i * 5.0 * kPi / 180.0;
    const float inner = r - (i % 6 == 0 ? 18.0f : 8.0f);
    const auto s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
    console.gfxLine(cx + r * s, cy + r * c, cx + inner * s, cy + inner * c, scheme.reticleColour);
  }
  console.gfxLine(cx - 15, cy, cx + 15, cy, scheme.scaleColour);
  console.gfxLine(cx, cy - 15, cx, cy + 15, scheme.scaleColour);
}

void drawDashedCircle(Console& console, float r, int colour) {
  // Arcs of 6 degrees every 12, as chords 2 degrees long.
  for (int i = 0; i < 180; ++i) {
    if (i % 6 >= 3) continue;
    const double a = i * 2.0 * kPi / 180.0, b = (i + 1) * 2.0 * kPi / 180.0;
    console.gfxLine(kDialCentreX + r * static_cast<float>(std::sin(a)), kDialCentreY + r * static_cast<float>(std::cos(a)),
                    kDialCentreX + r * static_cast<float>(std::sin(b)), kDialCentreY + r * static_cast<float>(std::cos(b)),
                    colour);
  }
}

void writeDialNumbers(Console& console, float r, const ColourScheme& scheme) {
  console.setTextColour(scheme.labelColour);
  const float cx = kDialCentreX, cy = kDialCentreY, out = r + 12;
  labelAt(console, cx - 3, cy + out, sj("0"));
  labelAt(console, cx + out, cy + 6, sj("3"));
  labelAt(console, cx - 3, cy - out + 6, sj("6"));
  labelAt(console, cx - out, cy + 6, sj("9"), true);
  console.setTextColour(7);
}

void MovingMarks::redraw(Console& console, std::span<const Mark> marks, float starSize, const ColourScheme& scheme) {
  std::vector<Saved>& saved = pages_[static_cast<std::size_t>(console.graphics().drawingPage & 1)];
  for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    console.gfxPutImage(it->x - it->half, it->y - it->half, it->image);
  saved.resize(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    Saved& s = saved[i];
    s.half = saveHalf(marks[i], starSize);
    s.x = squareCentre(marks[i].x, s.half);
    s.y = squareCentre(marks[i].y, s.half);
    console.gfxGetImage(s.x - s.half, s.y - s.half, s.x + s.half, s.y + s.half, s.image);
    drawMark(console, marks[i], starSize, scheme);
  }
}

}  // namespace kov
