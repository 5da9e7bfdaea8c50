// The alignment screen read back as text and pixels: the steps, the knobs' words and the
// axis's mark on the side of the pole where the error puts it.
#include <cmath>

#include <gtest/gtest.h>

#include "lang/Catalogue.h"
#include "machine/ShiftJis.h"
#include "display/AlignPanel.h"
#include "support/ScriptedPlatform.h"

namespace kov {
namespace {

align::Alignment alignmentWith(double altitudeArcmin, double azimuthArcmin) {
  align::Alignment a;
  a.measured = true;
  a.error.altitudeArcmin = altitudeArcmin;
  a.error.azimuthArcmin = azimuthArcmin;
  a.error.totalArcmin = std::hypot(altitudeArcmin, azimuthArcmin);
  return a;
}

// The lit dots of the display page in one quarter of the 400-dot square.
int litIn(const Console& console, bool right, bool top) {
  const GfxPage& page = console.graphics().pages[console.graphics().displayPage];
  int lit = 0;
  for (int y = top ? 0 : 200; y < (top ? 200 : 400); ++y)
    for (int x = right ? 205 : 0; x < (right ? 400 : 195); ++x) lit += page[static_cast<std::size_t>(y) * kGfxWidth + x] != 0;
  return lit;
}

TEST(AlignPanel, ShowsTheKnobsAndMarksTheAxisWhereItStands) {
  const Catalogue english = Catalogue::of(Language::english);
  Console console;
  console.requestScreen(3);
  AlignView view;
  view.siteName = shiftJisBytes("浄土平");
  view.step = 3;
  view.frameLine = "frame f2.fits: solved in 1.0 s";
  view.alignment = alignmentWith(4.24, -1.7);  // too high, west of the northern pole
  const ColourScheme scheme;
  drawAlignScreen(console, view, scheme, english);
  const std::string screen = test::screenText(console);
  EXPECT_EQ(test::textAt(console, 18, 51, 28), "altitude: lower        4.2′") << screen;
  EXPECT_EQ(test::textAt(console, 19, 51, 28), "azimuth: move east     1.7′") << screen;
  EXPECT_NE(screen.find("ring 5′, half 2.5′"), std::string::npos) << screen;
  EXPECT_NE(screen.find("浄土平"), std::string::npos);
  // Above the pole and to its left: the mark and the arrows stand in the upper left.
  EXPECT_GT(litIn(console, false, true), litIn(console, true, true) + 5);

  // South: a positive azimuth error is west of the pole, to the right facing south.
  view.southern = true;
  view.alignment = alignmentWith(-30, 20);
  drawAlignScreen(console, view, scheme, english);
  const std::string south = test::screenText(console);
  EXPECT_EQ(test::textAt(console, 18, 51, 28), "altitude: raise       30.0′") << south;
  EXPECT_EQ(test::textAt(console, 19, 51, 28), "azimuth: move east    20.0′") << south;
  EXPECT_NE(south.find("facing south"), std::string::npos);
  EXPECT_GT(litIn(console, true, false), litIn(console, false, false) + 5);
}

// Japanese, the screen's own language: the same places, the knobs' figures in the same
// column as in English, and a Japanese note wrapped between characters.
TEST(AlignPanel, JapaneseTextsStandWhereTheEnglishDo) {
  AlignView view;
  view.siteName = shiftJisBytes("浄土平");
  view.step = 3;
  view.frameLine = "画像　f2.fits: 解析済み、1.0秒";
  view.noteLine = "まだ解析できた画像がありません。まだ解析できた画像がありません";
  view.alignment = alignmentWith(4.24, -1.7);
  const ColourScheme scheme;
  Console japanese, english;
  for (Console* c : {&japanese, &english}) c->requestScreen(3);
  drawAlignScreen(japanese, view, scheme, japaneseCatalogue());
  drawAlignScreen(english, view, scheme, Catalogue::of(Language::english));
  const std::string screen = test::screenText(japanese);
  for (const char* text : {"極軸合わせ", "高度ねじ: 下げる", "方位ねじ: 東へ動かす", "外円 5′、内円 2.5′",
                           "北の極を向いて見ると、東は右", "画像　f2.fits: 解析済み、1.0秒"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  EXPECT_EQ(screen.find("altitude"), std::string::npos) << screen;
  // The knobs' figures stand in one column in both languages.
  for (int row : {18, 19, 20}) EXPECT_EQ(test::textAt(japanese, row, 71, 8), test::textAt(english, row, 71, 8)) << row;
  EXPECT_EQ(test::textAt(japanese, 18, 71, 8), "   4.2′");
  // The note broke between characters, never inside one.
  EXPECT_EQ(test::textAt(japanese, 12, 51, 30), "まだ解析できた画像がありません");
  EXPECT_EQ(test::textAt(japanese, 13, 51, 4), "。ま");
}

// A row's text from a column, without the blanks after it.
std::string trimmedAt(const Console& console, int row, int column) {
  const std::string text = test::textAt(console, row, column, 81 - column);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The colour of a text cell (1-based row and column).
int colourAt(const Console& console, int row, int column) {
  return colourOfAttribute(console.text().cells[row - 1][column - 1].attribute);
}

// With the knobs' figures, a target and quiet frames: the turns in eighths (an
// anticlockwise one past by the backlash, the way back below the ring), the target and
// the total green within it, the fit's residual and the spread red when too large.
TEST(AlignPanel, ShowsTheKnobTurnsTheTargetAndTheSpread) {
  const Catalogue english = Catalogue::of(Language::english);
  Console console;
  console.requestScreen(3);
  AlignView view;
  view.step = 3;
  view.alignment = alignmentWith(4.24, -1.7);
  view.alignment->residualArcsec = 0.73;
  view.knobs = {-8, 5, 0};  // lower by 8' a turn clockwise; 5' a turn east
  view.targetArcmin = 5.0;
  view.spreadArcsec = 3.4;
  const ColourScheme scheme;
  drawAlignScreen(console, view, scheme, english);
  const std::string screen = test::screenText(console);
  // 4.24 / 8 = 0.53 turn clockwise; 1.7 / 5 = 0.34 turn clockwise.
  EXPECT_EQ(trimmedAt(console, 22, 51), "alt. knob: 1/2 clockwise") << screen;
  EXPECT_EQ(trimmedAt(console, 23, 51), "az. knob: 3/8 clockwise") << screen;
  EXPECT_EQ(trimmedAt(console, 9, 51), "goal: 5.0′ reached, all done") << screen;
  EXPECT_EQ(colourAt(console, 20, 71), 2);  // the total in green
  EXPECT_EQ(trimmedAt(console, 17, 51), "rms 0.7″ spread 3.4″") << screen;
  EXPECT_EQ(colourAt(console, 17, 62), 7);
  EXPECT_EQ(trimmedAt(console, 7, 51), "K: measure the knobs");

  // Backlash of 2' with the axis too low: the altitude knob goes anticlockwise past the
  // pole by 1/4 turn and comes back; outside the target, the total is white and no "done".
  view.alignment = alignmentWith(-6, -1.7);
  view.knobs.backlashArcmin = 2;
  view.spreadTooLarge = true;
  drawAlignScreen(console, view, scheme, english);
  const std::string low = test::screenText(console);
  EXPECT_EQ(trimmedAt(console, 22, 51), "alt. knob: 1 anticlockwise") << low;
  EXPECT_EQ(trimmedAt(console, 2, 2), "then clockwise: alt. 1/4") << low;
  EXPECT_EQ(trimmedAt(console, 9, 51), "goal: 5.0′") << low;
  EXPECT_EQ(colourAt(console, 20, 71), 7);
  EXPECT_EQ(colourAt(console, 17, 62), 4);  // the spread in red

  // Less than an eighth of a turn: the knob stays as it is.
  view.alignment = alignmentWith(-0.4, 0.1);
  drawAlignScreen(console, view, scheme, english);
  EXPECT_EQ(trimmedAt(console, 22, 51), "alt. knob: as is");
  EXPECT_EQ(trimmedAt(console, 23, 51), "az. knob: as is");

  // Without them, none of it.
  view.knobs = {};
  view.targetArcmin.reset();
  view.spreadArcsec.reset();
  drawAlignScreen(console, view, scheme, english);
  for (int row : {9, 22, 23}) EXPECT_EQ(trimmedAt(console, row, 51), "") << row;
  EXPECT_EQ(trimmedAt(console, 17, 51), "rms 0.0″");
}

// The knobs measured: what to turn, the figures so far, and at the end the question
// whether to keep them in kov.conf; the same cells in Japanese.
TEST(AlignPanel, ShowsTheKnobsCalibration) {
  align::KnobCalibration k;
  k.next();
  align::AlignmentError e;
  e.altitudeArcmin = 30;
  k.frame(e);
  k.turned(0);
  e.altitudeArcmin = 18;
  k.frame(e);
  AlignView view;
  view.step = 3;
  view.frameLine = "frame 7: solved in 1.0 s";
  view.alignment = alignmentWith(18, 0);
  view.calibration = k;
  const ColourScheme scheme;
  Console console;
  console.requestScreen(3);
  drawAlignScreen(console, view, scheme, Catalogue::of(Language::english));
  const std::string screen = test::screenText(console);
  EXPECT_EQ(trimmedAt(console, 12, 51), "altitude knob: 1 turn") << screen;
  EXPECT_EQ(trimmedAt(console, 13, 51), "clockwise, Return; K: next") << screen;
  EXPECT_NE(screen.find("alt/turn: -12.0′ ±0.0′ (1)"), std::string::npos) << screen;
  EXPECT_EQ(colourAt(console, 12, 51), 6);  // in yellow, where the notes stand
  EXPECT_EQ(screen.find("K: measure"), std::string::npos);
  k.next();
  k.next();
  view.calibration = k;  // no azimuth turn: straight to the end
  ASSERT_EQ(k.step(), align::CalibrationStep::done);
  drawAlignScreen(console, view, scheme, japaneseCatalogue());
  const std::string japanese = test::screenText(console);
  EXPECT_NE(japanese.find("Y: kov.confに書く N: 書かない"), std::string::npos) << japanese;
  EXPECT_NE(japanese.find("高度1回転: -12.0′ ±0.0′ (1)"), std::string::npos) << japanese;
}

TEST(AlignPanel, RingScaleFitsTheError) {
  EXPECT_EQ(ringArcmin(0.3), 1);
  EXPECT_EQ(ringArcmin(4.6), 5);
  EXPECT_EQ(ringArcmin(45), 60);
  EXPECT_EQ(ringArcmin(299), 300);
  EXPECT_EQ(ringArcmin(5000), 1200);
}

}  // namespace
}  // namespace kov
