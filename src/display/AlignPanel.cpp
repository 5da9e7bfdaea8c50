#include "display/AlignPanel.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "machine/ShiftJis.h"

namespace kov {

namespace {

// Text colours: bit 0 blue, bit 1 green, bit 2 red.
constexpr int kWhite = 7, kYellow = 6, kCyan = 3, kGreen = 2, kRed = 4;
constexpr int kColumn = 51;  // the text panel's first column, right of the 400-dot square
constexpr int kWidth = 30;   // its width in half-width cells, to column 80
constexpr float kRing = 80;  // the ring's radius in window units (the square spans -100 .. 100)

void at(Console& c, int row, int column, int colour, const std::string& utf8) {
  c.setCursor(row, column);
  c.setTextColour(colour);
  c.writeText(sj(utf8));
}

// Words wrapped into lines of at most `width` cells (the texts are ASCII and a few symbols).
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line, word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (const char ch : text) {
    if (ch == ' ') flush();
    else word += ch;
  }
  flush();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void arrow(Console& c, float x1, float y1, float x2, float y2, int colour) {
  c.gfxLine(x1, y1, x2, y2, colour);
  const float dx = x2 - x1, dy = y2 - y1, n = std::hypot(dx, dy);
  if (n < 1) return;
  const float ux = dx / n, uy = dy / n, head = std::min(8.0f, n / 2);
  c.gfxLine(x2, y2, x2 - head * (ux + 0.5f * uy), y2 - head * (uy - 0.5f * ux), colour);
  c.gfxLine(x2, y2, x2 - head * (ux - 0.5f * uy), y2 - head * (uy + 0.5f * ux), colour);
}

std::string amount(double arcmin) {
  char buf[32];
  if (arcmin >= 60) std::snprintf(buf, sizeof buf, "%.0f°", arcmin / 60);
  else std::snprintf(buf, sizeof buf, "%.0f′", arcmin);
  return buf;
}

}  // namespace

double ringArcmin(double total) {
  static constexpr double kSteps[] = {1, 2, 5, 10, 20, 30, 60, 120, 300, 600, 1200};
  for (const double s : kSteps)
    if (total <= s) return s;
  return kSteps[std::size(kSteps) - 1];
}

void drawAlignScreen(Console& c, const AlignView& v, const ColourScheme& scheme) {
  c.gfxSelectPages(0, 0);
  c.clearScreen();
  c.hideCursor();
  c.gfxSetViewport(0, 0, 399, 399);
  c.gfxSetWindow(-100, -100, 100, 100);

  at(c, 1, kColumn, kCyan, "POLAR ALIGNMENT");
  c.setCursor(2, kColumn);
  c.setTextColour(kWhite);
  // At most kWidth cells, never half of a full-width character.
  std::size_t cut = 0;
  while (cut < v.siteName.size()) {
    const auto lead = static_cast<unsigned char>(v.siteName[cut]);
    const std::size_t n = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    if (cut + n > static_cast<std::size_t>(kWidth)) break;
    cut += n;
  }
  c.writeText(v.siteName.substr(0, cut));

  const char* steps[] = {"1 camera near the pole", "2 turn RA by 30° to 90°", "3 knobs: axis to the pole"};
  for (int i = 0; i < 3; ++i) at(c, 4 + i, kColumn, i + 1 == v.step ? kYellow : kWhite, steps[i]);
  std::string what;
  if (v.step == 1) what = v.automatic ? "waiting for the first frame" : "Return: take this position";
  else if (v.step == 2) what = v.automatic ? "waiting for the second frame" : "Return: take turned position";
  else what = "new frames update the arrows";
  at(c, 8, kColumn, kGreen, what);

  int row = 10;
  for (const std::string& line : wrapped(v.frameLine, kWidth)) {
    if (row > 13) break;
    at(c, row++, kColumn, kWhite, line);
  }
  row = std::max(row, 12);
  for (const std::string& line : wrapped(v.noteLine, kWidth)) {
    if (row > 15) break;
    at(c, row++, kColumn, kRed, line);
  }
  char count[64];
  std::snprintf(count, sizeof count, "frames solved %d of %d", v.framesSolved, v.framesTried);
  at(c, 16, kColumn, kWhite, count);

  // The pole: a cross at the centre.
  // Colours 5 and 6 (cyan, yellow) of the colour set-up; the monochrome set-up shows 7 only.
  const int ringColour = scheme.colourMode == 0 ? 7 : 5, axisColour = scheme.colourMode == 0 ? 7 : 6;
  c.gfxLine(-6, 0, 6, 0, ringColour);
  c.gfxLine(0, -6, 0, 6, ringColour);
  if (!v.alignment) {
    at(c, 24, kColumn, kWhite, "Ret: take  R: again  Esc: end");
    return;
  }
  const align::Alignment& a = *v.alignment;
  const double ring = ringArcmin(a.error.totalArcmin);
  c.gfxCircle(0, 0, kRing, ringColour);
  c.gfxCircle(0, 0, kRing / 2, ringColour);
  // Facing the pole, a larger azimuth is to the right: east in the north, west in the south.
  const float ax = static_cast<float>(a.error.azimuthArcmin / ring * kRing);
  const float ay = static_cast<float>(a.error.altitudeArcmin / ring * kRing);
  c.gfxCircle(ax, ay, 3, axisColour);
  // The arrows: from the axis's place the way each knob must move it.
  arrow(c, ax, ay, ax, 0, axisColour);
  arrow(c, ax, 0, 0, 0, axisColour);
  at(c, 1, 2, kWhite, "ring " + amount(ring) + ", half ring " + amount(ring / 2));
  at(c, 25 - 1, 2, kWhite, v.southern ? "facing south: east is left" : "facing north: east is right");

  at(c, 18, kColumn, kYellow, "altitude: " + align::altitudeAdvice(a.error.altitudeArcmin));
  at(c, 19, kColumn, kYellow, "azimuth: " + align::azimuthAdvice(a.error.azimuthArcmin, v.southern));
  char total[64];
  std::snprintf(total, sizeof total, "total: %.1f′", a.error.totalArcmin);
  at(c, 20, kColumn, kWhite, total);
  char axis[64];
  std::snprintf(axis, sizeof axis, "axis RA %.3f Dec %+.3f", a.axisRaDeg, a.axisDecDeg);
  at(c, 21, kColumn, kWhite, axis);
  at(c, 24, kColumn, kWhite, "Ret: take  R: again  Esc: end");
}

}  // namespace kov
