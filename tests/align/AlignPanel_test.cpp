// The alignment screen read back as text and pixels: the steps, the knobs' words and the
// axis's mark on the side of the pole where the error puts it.
#include <gtest/gtest.h>

#include <cmath>

#include "display/AlignPanel.h"
#include "lang/Catalogue.h"
#include "machine/ShiftJis.h"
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
  view.siteName = sj("浄土平");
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
  view.siteName = sj("浄土平");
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

TEST(AlignPanel, RingScaleFitsTheError) {
  EXPECT_EQ(ringArcmin(0.3), 1);
  EXPECT_EQ(ringArcmin(4.6), 5);
  EXPECT_EQ(ringArcmin(45), 60);
  EXPECT_EQ(ringArcmin(299), 300);
  EXPECT_EQ(ringArcmin(5000), 1200);
}

}  // namespace
}  // namespace kov
