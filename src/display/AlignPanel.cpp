#include "display/AlignPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "lang/Catalogue.h"
#include "machine/ShiftJis.h"
#include "machine/TextCell.h"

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
  c.writeText(shiftJisBytes(utf8));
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

namespace {

// The rows of the screen (1 to kTextRows); the last one holds the program's own messages
// (the hardcopy's), so the screen's lowest texts stand on the row above it.
constexpr int kBottomRow = kTextRows - 1;
constexpr int kTitleRow = 1, kSiteRow = 2, kFirstStepRow = 4, kKnobKeyRow = 7, kWhatRow = 8, kTargetRow = 9;
constexpr int kFrameRow = 10, kLastFrameRow = 13, kNoteRow = 12, kLastNoteRow = 15, kSolvedRow = 16;
constexpr int kFitRow = 17, kAltitudeRow = 18, kAzimuthRow = 19, kTotalRow = 20, kAxisRow = 21;
constexpr int kAltitudeTurnsRow = 22, kAzimuthTurnsRow = 23;
constexpr int kLeftColumn = 2;  // texts over the square, clear of the ring (rows 1, 2 and the bottom row)
constexpr int kBackRow = 2;
constexpr int kFigures = kColumn + 20;  // the knobs' figures, in one column right of the longest words

using Tr = std::function<std::string(const char*)>;

// A catalogue text without the blanks that pad it to its Japanese's cells, for a text
// made of several.
std::string word(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// A catalogue text with its "{}" replaced.
std::string filled(const std::string& text, const std::string& value) {
  const std::size_t at = text.find("{}");
  return at == std::string::npos ? text : text.substr(0, at) + value + text.substr(at + 2);
}

std::string arcminText(double arcmin) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f′", std::fabs(arcmin));
  return buf;
}

std::string arcsecText(double arcsec) {
  char buf[32];
  std::snprintf(buf, sizeof buf, arcsec < 100 ? "%.1f″" : "%.0f″", std::min(arcsec, 99999.0));
  return buf;
}

// The title, the site and the steps with the one in hand lit, and what to do next.
void drawSteps(Console& c, const AlignView& v, const Tr& tr) {
  at(c, kTitleRow, kColumn, kCyan, tr("極軸合わせ"));
  atSjis(c, kSiteRow, kColumn, kWhite, v.siteName.substr(0, headWithin(v.siteName, kWidth)));
  static constexpr const char* kSteps[] = {textId("1 カメラを極へ向ける"), textId("2 赤経軸を30°から90°回す"),
                                           textId("3 高度・方位ねじで軸を極へ")};
  for (int i = 0; i < 3; ++i) at(c, kFirstStepRow + i, kColumn, i + 1 == v.step ? kYellow : kWhite, tr(kSteps[i]));
  std::string what;
  if (v.step == 1) what = v.automatic ? tr("1枚目の画像を待っています") : tr("リターンキー: この位置を記録");
  else if (v.step == 2) what = v.automatic ? tr("2枚目の画像を待っています") : tr("リターンキー: 回した位置を記録");
  else what = tr("新しい画像ごとに矢印を更新する");
  at(c, kWhatRow, kColumn, kGreen, what);
  if (v.step == 3 && !v.automatic && (!v.calibration || v.calibration->step() == align::CalibrationStep::off))
    at(c, kKnobKeyRow, kColumn, kWhite, tr("K: ねじ1回転の量を測る"));
}

// The knobs' calibration in words: what to do, and the figures measured so far.
std::vector<std::string> calibrationLines(const align::KnobCalibration& k, const std::string& note, const Tr& tr) {
  using align::CalibrationStep;
  std::vector<std::string> lines;
  auto figure = [&](const char* label, const std::optional<align::KnobFigure>& f) {
    if (!f) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%+.1f′ ±%.1f′ (%d)", f->arcminPerTurn, f->spreadArcmin, f->turns);
    lines.push_back(word(tr(label)) + " " + buf);
  };
  switch (k.step()) {
    case CalibrationStep::altitude: lines.push_back(tr("高度ねじを時計回りに1回転してからリターン、Kで次へ")); break;
    case CalibrationStep::azimuth: lines.push_back(tr("方位ねじを時計回りに1回転してからリターン、Kで次へ")); break;
    case CalibrationStep::backlash: lines.push_back(tr("高度ねじを反時計回りに1回転戻してリターン、Kで次へ")); break;
    case CalibrationStep::done: lines.push_back(tr("Y: kov.confに書く  N: 書かない")); break;
    case CalibrationStep::off: break;
  }
  if (k.step() != CalibrationStep::done && k.measuring()) lines.push_back(tr("画像を待っています"));
  figure(textId("高度1回転:"), k.altitude());
  figure(textId("方位1回転:"), k.azimuth());
  if (k.backlashArcmin()) lines.push_back(word(tr("バックラッシュ:")) + " " + arcminText(*k.backlashArcmin()));
  if (!note.empty()) lines.push_back(note);
  return lines;
}

// The latest frame, then the note (a reason in red) or the knobs' calibration (yellow), wrapped.
void drawMessages(Console& c, const AlignView& v, const Tr& tr) {
  int row = kFrameRow;
  for (const std::string& line : wrapped(shiftJisBytes(v.frameLine), kWidth)) {
    if (row > kLastFrameRow) break;
    atSjis(c, row++, kColumn, kWhite, line);
  }
  row = std::max(row, kNoteRow);
  std::vector<std::pair<std::string, int>> texts;  // and their colours
  if (v.calibration && v.calibration->step() != align::CalibrationStep::off) {
    for (const std::string& line : calibrationLines(*v.calibration, v.calibrationNote, tr)) texts.emplace_back(line, kYellow);
  } else if (!v.calibrationNote.empty()) {
    texts.emplace_back(v.calibrationNote, kYellow);
  }
  texts.emplace_back(v.noteLine, kRed);
  for (const auto& [text, colour] : texts)
    for (const std::string& line : wrapped(shiftJisBytes(text), kWidth)) {
      if (row > kLastNoteRow) break;
      atSjis(c, row++, kColumn, colour, line);
    }
  at(c, kSolvedRow, kColumn, kWhite,
     tr("解析済み画像:") + " " + std::to_string(v.framesSolved) + " / " + std::to_string(v.framesTried));
}

// The rings about the pole, the axis's mark and the arrows the knobs must move it along.
void drawAxisPlace(Console& c, const AlignView& v, const align::Alignment& a, int ringColour, int axisColour,
                   const Tr& tr) {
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
  at(c, kTitleRow, kLeftColumn, kWhite, tr("外円") + " " + amount(ring) + tr("、内円") + " " + amount(ring / 2));
  at(c, kBottomRow, kLeftColumn, kWhite, v.southern ? tr("南の極を向いて見ると、東は左") : tr("北の極を向いて見ると、東は右"));
}

// The knobs' words, their figures, the total (green within the target) and the axis's place.
void drawKnobWords(Console& c, const AlignView& v, const align::Alignment& a, const Tr& tr) {
  at(c, kAltitudeRow, kColumn, kYellow, a.error.altitudeArcmin > 0 ? tr("高度ねじ: 下げる") : tr("高度ねじ: 上げる"));
  at(c, kAltitudeRow, kFigures, kYellow, arcminField(a.error.altitudeArcmin));
  at(c, kAzimuthRow, kColumn, kYellow,
     align::axisEastOfPole(a.error.azimuthArcmin, v.southern) ? tr("方位ねじ: 西へ動かす") : tr("方位ねじ: 東へ動かす"));
  at(c, kAzimuthRow, kFigures, kYellow, arcminField(a.error.azimuthArcmin));
  const bool within = v.targetArcmin && a.error.totalArcmin <= *v.targetArcmin;
  at(c, kTotalRow, kColumn, within ? kGreen : kWhite, tr("極軸のずれ"));
  at(c, kTotalRow, kFigures, within ? kGreen : kWhite, arcminField(a.error.totalArcmin));
  char ra[32], dec[32];
  std::snprintf(ra, sizeof ra, "%.3f", a.axisRaDeg);
  std::snprintf(dec, sizeof dec, "%+.3f", a.axisDecDeg);
  at(c, kAxisRow, kColumn, kWhite, tr("軸 赤経") + " " + ra + " " + tr("赤緯") + " " + dec);
}

// The target, and when the total is within it, that the alignment is done.
void drawTarget(Console& c, const AlignView& v, const align::Alignment& a, const Tr& tr) {
  if (!v.targetArcmin) return;
  const bool within = a.error.totalArcmin <= *v.targetArcmin;
  at(c, kTargetRow, kColumn, within ? kGreen : kWhite,
     word(tr("目標:")) + " " + arcminText(*v.targetArcmin) + (within ? " " + word(tr("以内、合わせ終わり")) : ""));
}

// The fit's residual and the spread of the axis over the quiet frames (red when too large).
void drawFit(Console& c, const AlignView& v, const align::Alignment& a, const Tr& tr) {
  const std::string residual = word(tr("残差")) + " " + arcsecText(a.residualArcsec);
  at(c, kFitRow, kColumn, kWhite, residual);
  if (!v.spreadArcsec) return;
  const std::string spread = " " + word(tr("ばらつき")) + " " + arcsecText(*v.spreadArcsec);
  const std::string fitted =
      shiftJisBytes(spread).substr(0, headWithin(shiftJisBytes(spread), kWidth - shiftJisBytes(residual).size()));
  atSjis(c, kFitRow, kColumn + static_cast<int>(shiftJisBytes(residual).size()), v.spreadTooLarge ? kRed : kWhite,
         fitted);
}

// Each knob with a figure: how far to turn it, in eighths of a turn; with backlash, an
// adjustment anticlockwise goes past and comes back clockwise, said on the row above the ring.
void drawKnobTurns(Console& c, const AlignView& v, const align::Alignment& a, const Tr& tr) {
  struct Knob {
    int row;
    double error, perTurn;
    const char *clockwise, *anticlockwise, *asItIs, *label;
  };
  const Knob knobs[] = {
      {kAltitudeTurnsRow, a.error.altitudeArcmin, v.knobs.altitudeArcminPerTurn, textId("高度ねじ: 時計回りに {}"),
       textId("高度ねじ: 反時計回りに {}  "), textId("高度ねじ: そのまま"), textId("高度")},
      {kAzimuthTurnsRow, a.error.azimuthArcmin, v.knobs.azimuthArcminPerTurn, textId("方位ねじ: 時計回りに {}"),
       textId("方位ねじ: 反時計回りに {}  "), textId("方位ねじ: そのまま"), textId("方位")},
  };
  std::string back;
  for (const Knob& k : knobs) {
    if (k.perTurn == 0) continue;
    const std::vector<align::KnobMove> moves =
        align::knobMoves(align::knobTurns(k.error, k.perTurn), v.knobs.backlashArcmin / std::fabs(k.perTurn));
    const align::Eighths first = align::eighthsOf(moves.front());
    const char* words = first.none() ? k.asItIs : moves.front() < 0 ? k.anticlockwise : k.clockwise;
    at(c, k.row, kColumn, kYellow, filled(tr(words), align::eighthsText(first, false)));
    if (moves.size() > 1)
      back += (back.empty() ? "" : ", ") + word(tr(k.label)) + " " + align::eighthsText(align::eighthsOf(moves[1]), false);
  }
  if (!back.empty()) at(c, kBackRow, kLeftColumn, kYellow, word(tr("続けて時計回りに:")) + " " + back);
}

}  // namespace

void drawAlignScreen(Console& c, const AlignView& v, const ColourScheme& scheme, const Catalogue& catalogue) {
  c.gfxSelectPages(0, 0);
  c.clearScreen();
  c.hideCursor();
  c.gfxSetViewport(0, 0, 399, 399);
  c.gfxSetWindow(-100, -100, 100, 100);
  const Tr tr = [&catalogue](const char* msgid) { return std::string(catalogue.tr(msgid)); };
  drawSteps(c, v, tr);
  drawMessages(c, v, tr);
  // The pole: a cross at the centre.
  // Colours 5 and 6 (cyan, yellow) of the colour set-up; the monochrome set-up shows 7 only.
  const int ringColour = scheme.colourMode == 0 ? 7 : 5, axisColour = scheme.colourMode == 0 ? 7 : 6;
  c.gfxLine(-6, 0, 6, 0, ringColour);
  c.gfxLine(0, -6, 0, 6, ringColour);
  const std::string keys = tr("RET:記録  R:やり直し  ESC:終了");
  if (v.alignment) {
    const align::Alignment& a = *v.alignment;
    drawAxisPlace(c, v, a, ringColour, axisColour, tr);
    drawKnobWords(c, v, a, tr);
    drawTarget(c, v, a, tr);
    drawFit(c, v, a, tr);
    drawKnobTurns(c, v, a, tr);
  }
  at(c, kBottomRow, kColumn, kWhite, keys);
}

}  // namespace kov
