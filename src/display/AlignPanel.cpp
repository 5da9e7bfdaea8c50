#include "display/AlignPanel.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "lang/Catalogue.h"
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

// The length of the first character of a Shift-JIS text at `i`: two bytes (and two cells)
// for a full-width character, one for the rest.
std::size_t charLength(const std::string& sjis, std::size_t i) {
  const auto lead = static_cast<unsigned char>(sjis[i]);
  return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

// The longest head of a Shift-JIS text that takes at most `width` cells, never half of a
// full-width character.
std::size_t headWithin(const std::string& sjis, std::size_t width) {
  std::size_t cut = 0;
  while (cut < sjis.size()) {
    const std::size_t n = charLength(sjis, cut);
    if (cut + n > width) break;
    cut += n;
  }
  return cut;
}

// A Shift-JIS text wrapped into lines of at most `width` cells: broken at blanks, and a
// word longer than a line (a Japanese sentence has no blanks) broken between characters.
std::vector<std::string> wrapped(const std::string& sjis, std::size_t width) {
  std::vector<std::string> lines;
  std::string line, word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > width) {
      const std::size_t cut = headWithin(word, width);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (std::size_t i = 0; i < sjis.size();) {
    const std::size_t n = charLength(sjis, i);
    if (n == 1 && sjis[i] == ' ') flush();
    else word += sjis.substr(i, n);
    i += n;
  }
  flush();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void atSjis(Console& c, int row, int column, int colour, const std::string& sjis) {
  c.setCursor(row, column);
  c.setTextColour(colour);
  c.writeText(sjis);
}

void arrow(Console& c, float x1, float y1, float x2, float y2, int colour) {
  c.gfxLine(x1, y1, x2, y2, colour);
  const float dx = x2 - x1, dy = y2 - y1, n = std::hypot(dx, dy);
  if (n < 1) return;
  const float ux = dx / n, uy = dy / n, head = std::min(8.0f, n / 2);
  c.gfxLine(x2, y2, x2 - head * (ux + 0.5f * uy), y2 - head * (uy - 0.5f * ux), colour);
  c.gfxLine(x2, y2, x2 - head * (ux - 0.5f * uy), y2 - head * (uy + 0.5f * ux), colour);
}

// A ring's size: whole degrees or minutes, and a half ring of 5′ or 5° as 2.5.
std::string amount(double arcmin) {
  const bool degrees = arcmin >= 60;
  const double v = degrees ? arcmin / 60 : arcmin;
  char buf[32];
  std::snprintf(buf, sizeof buf, v == std::floor(v) ? "%.0f%s" : "%.1f%s", v, degrees ? "°" : "′");
  return buf;
}

// An amount of arc minutes in a fixed field, so that the knobs' figures stand in one column.
std::string arcminField(double arcmin) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6.1f′", std::fabs(arcmin));
  return buf;
}

}  // namespace

double ringArcmin(double total) {
  static constexpr double kSteps[] = {1, 2, 5, 10, 20, 30, 60, 120, 300, 600, 1200};
  for (const double s : kSteps)
    if (total <= s) return s;
  return kSteps[std::size(kSteps) - 1];
}

void drawAlignScreen(Console& c, const AlignView& v, const ColourScheme& scheme, const Catalogue& catalogue) {
  c.gfxSelectPages(0, 0);
  c.clearScreen();
  c.hideCursor();
  c.gfxSetViewport(0, 0, 399, 399);
  c.gfxSetWindow(-100, -100, 100, 100);
  auto tr = [&catalogue](const char* msgid) { return std::string(catalogue.tr(msgid)); };

  at(c, 1, kColumn, kCyan, tr("極軸合わせ"));
  atSjis(c, 2, kColumn, kWhite, v.siteName.substr(0, headWithin(v.siteName, kWidth)));

  static constexpr const char* kSteps[] = {textId("1 カメラを極へ向ける"), textId("2 赤経軸を30°から90°回す"),
                                           textId("3 高度・方位ねじで軸を極へ")};
  for (int i = 0; i < 3; ++i) at(c, 4 + i, kColumn, i + 1 == v.step ? kYellow : kWhite, tr(kSteps[i]));
  std::string what;
  if (v.step == 1) what = v.automatic ? tr("1枚目の画像を待っています") : tr("リターンキー: この位置を記録");
  else if (v.step == 2) what = v.automatic ? tr("2枚目の画像を待っています") : tr("リターンキー: 回した位置を記録");
  else what = tr("新しい画像ごとに矢印を更新する");
  at(c, 8, kColumn, kGreen, what);

  int row = 10;
  for (const std::string& line : wrapped(sj(v.frameLine), kWidth)) {
    if (row > 13) break;
    atSjis(c, row++, kColumn, kWhite, line);
  }
  row = std::max(row, 12);
  for (const std::string& line : wrapped(sj(v.noteLine), kWidth)) {
    if (row > 15) break;
    atSjis(c, row++, kColumn, kRed, line);
  }
  at(c, 16, kColumn, kWhite,
     tr("解析済み画像:") + " " + std::to_string(v.framesSolved) + " / " + std::to_string(v.framesTried));

  // The pole: a cross at the centre.
  // Colours 5 and 6 (cyan, yellow) of the colour set-up; the monochrome set-up shows 7 only.
  const int ringColour = scheme.colourMode == 0 ? 7 : 5, axisColour = scheme.colourMode == 0 ? 7 : 6;
  c.gfxLine(-6, 0, 6, 0, ringColour);
  c.gfxLine(0, -6, 0, 6, ringColour);
  const std::string keys = tr("RET:記録  R:やり直し  ESC:終了");
  if (!v.alignment) {
    at(c, 24, kColumn, kWhite, keys);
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
  at(c, 1, 2, kWhite, tr("外円") + " " + amount(ring) + tr("、内円") + " " + amount(ring / 2));
  at(c, 25 - 1, 2, kWhite, v.southern ? tr("南の極を向いて見ると、東は左") : tr("北の極を向いて見ると、東は右"));

  // The knobs' words, and their figures in one column right of the longest.
  constexpr int kFigures = kColumn + 20;
  at(c, 18, kColumn, kYellow, a.error.altitudeArcmin > 0 ? tr("高度ねじ: 下げる") : tr("高度ねじ: 上げる"));
  at(c, 18, kFigures, kYellow, arcminField(a.error.altitudeArcmin));
  at(c, 19, kColumn, kYellow,
     align::axisEastOfPole(a.error.azimuthArcmin, v.southern) ? tr("方位ねじ: 西へ動かす") : tr("方位ねじ: 東へ動かす"));
  at(c, 19, kFigures, kYellow, arcminField(a.error.azimuthArcmin));
  at(c, 20, kColumn, kWhite, tr("極軸のずれ"));
  at(c, 20, kFigures, kWhite, arcminField(a.error.totalArcmin));
  char ra[32], dec[32];
  std::snprintf(ra, sizeof ra, "%.3f", a.axisRaDeg);
  std::snprintf(dec, sizeof dec, "%+.3f", a.axisDecDeg);
  at(c, 21, kColumn, kWhite, tr("軸 赤経") + " " + ra + " " + tr("赤緯") + " " + dec);
  at(c, 24, kColumn, kWhite, keys);
}

}  // namespace kov
