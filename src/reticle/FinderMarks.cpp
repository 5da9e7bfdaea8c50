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
// The cross reaches this far from the star, well clear of the rings around it even where a
// braille cell or a monochrome screen runs them together.
constexpr float kArmLength = 13;
// The widest mark, the reference star's at star size 13, reaches (1.2 x 13 + 5 + 13) / sqrt 2
// units along the axes from its centre; a guide star's 2.5.
constexpr float kSaveHalfMost = 30;

float ringRadius(float starSize) { return std::max(1.2f * starSize, 1.5f) + 5.0f; }

void drawMark(Console& console, const Mark& m, float starSize, const ColourScheme& scheme) {
  if (!m.reference) {
    console.gfxCircle(m.x, m.y, 2.5f, scheme.starColour);
    console.gfxCircle(m.x, m.y, 1.2f, scheme.starColour);
    return;
  }
  const int ring = markerRingColour(scheme);
  const float r = ringRadius(starSize);
  console.gfxCircle(m.x, m.y, std::max(1.2f * starSize, 1.5f), scheme.starColour);
  console.gfxCircle(m.x, m.y, 0.8f, scheme.starColour);
  console.gfxCircle(m.x, m.y, r, ring);
  // A diagonal cross, apart from the dial's marks and the pole cross, which all run along
  // the axes or the radii.
  constexpr float d = 0.70710678f;
  for (const auto& [dx, dy] : {std::pair{d, d}, {-d, d}, {d, -d}, {-d, -d}})
    console.gfxLine(m.x + dx * (r + 2), m.y + dy * (r + 2), m.x + dx * (r + kArmLength), m.y + dy * (r + kArmLength), ring);
}

// Half the side of the square saved under a mark: all of the mark and a unit to spare.
float saveHalf(const Mark& m, float starSize) {
  if (!m.reference) return 4.0f;
  const float r = ringRadius(starSize);
  return std::min(std::ceil(std::max(r, 0.70710678f * (r + kArmLength))) + 1, kSaveHalfMost);
}

// The pixel column and row of a logical point, as the window maps it.
int pixelColumn(float x) { return static_cast<int>(std::nearbyint((x - kWindowLow) * kPixelsPerUnit)); }
int pixelRow(float y) { return static_cast<int>(std::nearbyint((kWindowHigh - y) * kPixelsPerUnit)); }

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
  labelAt(console, cx - 3, cy + out, shiftJisBytes("0"));
  labelAt(console, cx + out, cy + 6, shiftJisBytes("3"));
  labelAt(console, cx - 3, cy - out + 6, shiftJisBytes("6"));
  labelAt(console, cx - out, cy + 6, shiftJisBytes("9"), true);
  console.setTextColour(7);
}

// A clear disc around the reference star: the rings it stands on are cut away there, so
// that the marker shows as a gap in them even where every line has one colour. Made from
// the part of the square just saved that holds the disc, with the disc's pixels in the
// disc colour, and put back.
void MovingMarks::clearAround(Console& console, const Saved& s, const Mark& m, float radius, int discColour) {
  const GfxImage& from = s.image;
  const int left = std::max(std::min(pixelColumn(s.x - s.half), pixelColumn(s.x + s.half)), 0);
  const int top = std::max(std::min(pixelRow(s.y - s.half), pixelRow(s.y + s.half)), 0);
  // The disc's centre and radius in pixels of the saved square, and its bounding box there.
  const float cx = (m.x - kWindowLow) * kPixelsPerUnit - static_cast<float>(left);
  const float cy = (kWindowHigh - m.y) * kPixelsPerUnit - static_cast<float>(top);
  const float r = radius * kPixelsPerUnit;
  const int c0 = std::max(static_cast<int>(std::floor(cx - r)), 0), c1 = std::min(static_cast<int>(std::ceil(cx + r)), from.width - 1);
  const int r0 = std::max(static_cast<int>(std::floor(cy - r)), 0), r1 = std::min(static_cast<int>(std::ceil(cy + r)), from.height - 1);
  if (c0 > c1 || r0 > r1) return;
  cleared_.width = c1 - c0 + 1;
  cleared_.height = r1 - r0 + 1;
  cleared_.offsetX = 0;
  cleared_.offsetY = 0;
  cleared_.pixels.resize(static_cast<std::size_t>(cleared_.width) * static_cast<std::size_t>(cleared_.height));
  for (int row = r0; row <= r1; ++row) {
    const auto* src = from.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(from.width);
    auto* dst = cleared_.pixels.data() + static_cast<std::size_t>(row - r0) * static_cast<std::size_t>(cleared_.width);
    std::copy(src + c0, src + c1 + 1, dst);
    const float dy = static_cast<float>(row) - cy;
    if (dy * dy > r * r) continue;
    const float span = std::sqrt(r * r - dy * dy);
    const int a = std::max(static_cast<int>(std::ceil(cx - span)), c0), b = std::min(static_cast<int>(std::floor(cx + span)), c1);
    if (a <= b) std::fill(dst + (a - c0), dst + (b - c0) + 1, static_cast<std::uint8_t>(discColour));
  }
  // The box's top-left pixel, as a logical point that maps onto it.
  const float x = kWindowLow + static_cast<float>(left + c0) / kPixelsPerUnit;
  const float y = kWindowHigh - static_cast<float>(top + r0) / kPixelsPerUnit;
  console.gfxPutImage(x, y, cleared_);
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
    if (marks[i].reference) clearAround(console, s, marks[i], ringRadius(starSize) + 3, scheme.discColour);
    drawMark(console, marks[i], starSize, scheme);
  }
}

}  // namespace kov
