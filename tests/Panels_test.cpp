#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/ShiftJis.h"
#include "astro/StarPosition.h"
#include "display/Panels.h"
#include "display/ScreenSetUp.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

// The screen a panel should leave: UTF-8 text and colour number per cell, placed with
// the positions of the layout ('.' for a cell whose colour does not matter).
class ExpectedScreen {
 public:
  ExpectedScreen() {
    for (auto& row : text_) row.assign(kTextColumns, " ");
    for (auto& row : colour_) row.assign(kTextColumns, '.');
  }
  void place(int row, int column, std::string_view utf8, int colour) {
    const std::string sjis = shiftJisBytes(utf8);
    int c = column - 1;
    for (std::size_t i = 0; i < sjis.size(); ++c) {
      const auto b = static_cast<std::uint8_t>(sjis[i]);
      const bool wide = isLeadByte(b);
      const std::string one = utf8FromSjis(sjis.substr(i, wide ? 2 : 1));
      text_[row - 1][c] = one;
      if (one != " " && one != "\u3000") colour_[row - 1][c] = static_cast<char>('0' + colour);
      if (wide) {
        text_[row - 1][++c] = "";
        colour_[row - 1][c] = static_cast<char>('0' + colour);
      }
      i += wide ? 2 : 1;
    }
  }
  // Compares the console cell by cell; cells in the mask rectangle are left out.
  void expectOn(Console& console, int maskRows1 = 0, int maskRows2 = -1, int maskColumns = 0) const {
    for (int r = 1; r <= kTextRows; ++r) {
      std::string wantText, gotText, wantColour, gotColour;
      for (int c = 1; c <= kTextColumns; ++c) {
        if (r >= maskRows1 && r <= maskRows2 && c <= maskColumns) continue;
        const TextCell cell = console.readTextCell(r, c);
        wantText += text_[r - 1][c - 1];
        gotText += cell.rightHalf() ? "" : textAt(console, r, c, 1);
        wantColour += colour_[r - 1][c - 1];
        gotColour += colour_[r - 1][c - 1] == '.' ? '.' : static_cast<char>('0' + colourOfAttribute(cell.attribute));
      }
      EXPECT_EQ(gotText, wantText) << "row " << r;
      EXPECT_EQ(gotColour, wantColour) << "colours of row " << r;
    }
  }

 private:
  std::vector<std::string> text_[kTextRows];
  std::string colour_[kTextRows];
};

struct Records {
  Settings settings;
  ActiveSite site;
  TimeState time;
  FinderState finder;
  ColourScheme scheme;
  TextColours colours;
  Templates templates = makeTemplates();
  bool precise = false;
  PanelInputs inputs() const { return PanelInputs{settings, site, time, finder, scheme, colours, templates, false, precise}; }
};

Records sample() {
  Records r;
  for (int n = 1; n <= 20; ++n) r.colours.entry[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);
  r.site.name = shiftJisBytes("東京都三鷹市");
  r.site.lonLetter = "E";
  r.site.lonDeg = 139, r.site.lonMin = 32, r.site.lonSec = 28;
  r.site.latLetter = "N";
  r.site.latDeg = 37, r.site.latMin = 43, r.site.latSec = 12;
  r.site.elevation = 58;
  r.site.utOffsetMinutes = 9 * 60;
  r.time.year = 1992, r.time.month = 9, r.time.day = 21;
  r.time.clockHour = 22, r.time.clockMinute = 5, r.time.clockSecond = 3;
  r.time.mjdText = " 48886";
  r.time.sidereal0hH = 0, r.time.sidereal0hM = 7, r.time.sidereal0hS = 12;
  r.time.localSiderealH = 21, r.time.localSiderealM = 3, r.time.localSiderealS = 4;
  r.finder.polarDistanceArcmin = 42.46f;
  r.finder.finderHourAngleH = 5, r.finder.finderHourAngleM = 6, r.finder.finderHourAngleS = 7;
  r.finder.azimuthD = 359, r.finder.azimuthM = 12, r.finder.azimuthS = 3;
  r.finder.altitudeD = 37, r.finder.altitudeM = 1, r.finder.altitudeS = 59;
  return r;
}

// The numbers-only static panel of the sample, without the lines that depend on fixedJst.
ExpectedScreen numbersOnlyCommon(const Records& r, int label, int name, int value) {
  ExpectedScreen e;
  e.place(2, 25, "東京都三鷹市", name);
  e.place(2, 10, "観測地点名", label);
  e.place(6, 10, "経度", label);
  e.place(8, 10, "緯度", label);
  e.place(10, 10, "標高", label);
  e.place(15, 10, "準ユリウス日 ( MJD )", label);
  e.place(18, 10, "視恒星時 ( UT 00h )", label);
  e.place(10, 40, "地方恒星時", label);
  e.place(15, 40, "離角", label);
  e.place(13, 40, "極望内時角", label);
  e.place(17, 40, "方位角(N0ﾟE90ﾟ)", label);
  e.place(19, 40, "高度(仰角)", label);
  e.place(10, 15, "       58 m", value);
  e.place(6, 15, std::string(" ") + utf8FromSjis(r.site.lonLetter) + " 139ﾟ 32' 28\"", value);
  e.place(8, 15, " N  37ﾟ 43' 12\"", value);
  e.place(16, 20, " 48886", value);
  e.place(19, 15, " 0 :  7 : 12", value);
  e.place(15, 60, "  42.5 '", value);
  e.place(6, 56, "1992 /  9 / 21", value);
  return e;
}

TEST(Panels, NumbersOnlyPanelWithLocalTimeShowsTheUtOffset) {
  struct Case {
    std::int32_t minutes;
    const char* lonLetter;
    const char* offsetText;
  } cases[] = {{9 * 60, "E", "＋９"},   {-3 * 60, "W", "－３"},   {-5 * 60, "w", "－５"},  {0, "E", "\u3000０"},
               {-12 * 60, "W", "－１２"}, {5 * 60 + 30, "E", "+5:30"}, {-(3 * 60 + 30), "W", "-3:30"},
               {12 * 60 + 45, "E", "+12:45"}, {-30, "W", "-0:30"}, {9 * 60 + 30, "E", "+9:30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    ScriptedPlatform sp;
    Records r = sample();
    r.site.utOffsetMinutes = c.minutes;
    r.site.lonLetter = c.lonLetter;
    writeNumbersOnlyPanel(sp.console, r.inputs());
    ExpectedScreen e = numbersOnlyCommon(r, 2, 3, 7);
    e.place(6, 40, "日付 ( 現地 )", 2);
    e.place(8, 40, "時刻 ( 現地 )", 2);
    e.place(12, 10, "対 UT 時差        時間", 2);
    e.place(12, 22, c.offsetText, 7);
    e.expectOn(sp.console);
    EXPECT_EQ(sp.console.text().colour, 7);
  }
}

TEST(Panels, NumbersOnlyPanelWithFixedJstAndRefraction) {
  ScriptedPlatform sp;
  Records r = sample();
  r.settings.fixedJst = true;
  r.settings.refraction = true;
  writeNumbersOnlyPanel(sp.console, r.inputs());
  ExpectedScreen e = numbersOnlyCommon(r, 2, 3, 7);
  e.place(6, 40, "日付 ( JST )", 2);
  e.place(8, 40, "時刻 ( JST )", 2);
  e.place(20, 40, "(大気差補正)", 4);
  e.expectOn(sp.console);
  EXPECT_EQ(sp.console.text().colour, 7);
}

TEST(Panels, NumbersOnlyValuesOverwriteAtFullWidthInWhite) {
  ScriptedPlatform sp;
  Records r = sample();
  writeNumbersOnlyPanel(sp.console, r.inputs());
  r.time.localSiderealH = 123;  // too wide: moves the rest of its line right
  writeNumbersOnlyValues(sp.console, r.inputs());
  r.time.localSiderealH = 1;
  writeNumbersOnlyValues(sp.console, r.inputs());
  ExpectedScreen e = numbersOnlyCommon(r, 2, 3, 7);
  e.place(6, 40, "日付 ( 現地 )", 2);
  e.place(8, 40, "時刻 ( 現地 )", 2);
  e.place(12, 10, "対 UT 時差        時間", 2);
  e.place(12, 22, "＋９", 7);
  e.place(10, 58, " 1 :  3 :  4 4", 7);  // " 4" is left from the wider value
  e.place(13, 58, " 5 :  6 :  7", 7);
  e.place(8, 58, "22 :  5 :  3", 7);
  e.place(17, 55, "  359 ﾟ 12 '  3 \"", 7);
  e.place(19, 55, "   37 ﾟ  1 ' 59 \"", 7);
  e.expectOn(sp.console);
}

// The graphic panel leaves the reticle's own labels (columns 1 to 49 of rows 2 to 24) alone.
void expectGraphicPanel(Console& console, const ExpectedScreen& e) { e.expectOn(console, 2, 24, 49); }

ExpectedScreen graphicCommon(int label, int name) {
  ExpectedScreen e;
  e.place(1, 47, "東京都三鷹市", name);
  e.place(5, 56, "準ユリウス日 ( MJD ) ", label);
  e.place(8, 56, "地方恒星時", label);
  e.place(19, 56, "離角", label);
  e.place(21, 56, "極望内時角", label);
  e.place(11, 56, "方位角(N0ﾟE90ﾟ)", label);
  e.place(14, 56, "高度(仰角)", label);
  e.place(2, 56, "  139 ﾟ 32 ' 28 \"", 7);
  e.place(3, 56, "   37 ﾟ 43 ' 12 \"", 7);
  e.place(6, 58, " 48886", 7);
  e.place(19, 60, "  42.5 '", 7);
  return e;
}

// The graphic panel names the hemispheres from the site's letters (in either case), and
// shows the refraction notice on row 25 and the precise model's name below the altitude.
TEST(Panels, GraphicPanelNamesTheHemispheresAndItsNotices) {
  struct Case {
    const char *lonLetter, *latLetter;
    bool refraction, precise;
    const char *lonWord, *latWord;
  };
  for (const Case& c : {Case{"E", "N", false, false, "東経", "北緯"}, Case{"W", "S", true, false, "西経", "南緯"},
                        Case{"w", "S", true, false, "西経", "南緯"}, Case{"E", "N", true, true, "東経", "北緯"}}) {
    SCOPED_TRACE(testing::Message() << c.lonLetter << c.latLetter << " refraction " << c.refraction << " precise "
                                    << c.precise);
    ScriptedPlatform sp;
    Records r = sample();
    r.site.lonLetter = c.lonLetter;
    r.site.latLetter = c.latLetter;
    r.site.southern = c.latLetter[0] == 'S';
    r.settings.refraction = c.refraction;
    r.precise = c.precise;
    writeGraphicPanel(sp.console, r.inputs());
    ExpectedScreen e = graphicCommon(2, 3);
    e.place(2, 52, c.lonWord, 7);
    e.place(3, 52, c.latWord, 7);
    if (c.refraction) e.place(25, 1, "大気差補正", 4);
    if (c.precise) e.place(17, 56, "精密計算", 4);
    expectGraphicPanel(sp.console, e);
    EXPECT_EQ(sp.console.text().colour, 7);
  }
}

TEST(Panels, ThePreciseModelIsNamedBelowTheRefractionNoticeOnTheNumbersOnlyPanel) {
  ScriptedPlatform numbers;
  Records r = sample();
  r.settings.fixedJst = true;
  r.settings.refraction = true;
  r.precise = true;
  writeNumbersOnlyPanel(numbers.console, r.inputs());
  ExpectedScreen e = numbersOnlyCommon(r, 2, 3, 7);
  e.place(6, 40, "日付 ( JST )", 2);
  e.place(8, 40, "時刻 ( JST )", 2);
  e.place(20, 40, "(大気差補正)", 4);
  e.place(22, 40, "精密計算", 4);
  e.expectOn(numbers.console);
  EXPECT_EQ(numbers.console.text().colour, 7);
}

TEST(Panels, GraphicPanelCutsTheNameAt30BytesAndNeverHalfACharacter) {
  ScriptedPlatform sp;
  Records r = sample();
  r.site.name = shiftJisBytes("A") + shiftJisBytes("一二三四五六七八九十一二三四五六七八九十");  // 41 bytes
  writeGraphicPanel(sp.console, r.inputs());
  EXPECT_EQ(textAt(sp.console, 1, 47, 30), "A一二三四五六七八九十一二三四 ");
}

TEST(Panels, GraphicValues) {
  ScriptedPlatform sp;
  Records r = sample();
  writeGraphicPanel(sp.console, r.inputs());
  writeGraphicValues(sp.console, r.inputs());
  ExpectedScreen e = graphicCommon(2, 3);
  e.place(2, 52, "東経", 7);
  e.place(3, 52, "北緯", 7);
  e.place(9, 58, "21 h  3 m  4 s", 7);
  e.place(23, 58, " 5 :  6 :  7", 7);
  e.place(12, 55, "  359 ﾟ 12 '  3 \"", 7);
  e.place(15, 55, "   37 ﾟ  1 ' 59 \"", 7);
  expectGraphicPanel(sp.console, e);
}

TEST(Panels, PolarDistancesOf100ArcminutesAndMoreNeedNoOverflowMark) {
  // The cells of the field as before: values under 100' exactly as they were.
  const std::pair<float, const char*> cases[] = {{36.809235f, "  36.8 '"}, {9.96f, "  10.0 '"}, {0.04f, "   0.0 '"},
                                                 {99.96f, " 100.0 '"},    {100.04f, " 100.0 '"}, {121.28728f, " 121.3 '"},
                                                 {-10.1f, " -10.1 '"}};
  for (const auto& [arcmin, shown] : cases) EXPECT_EQ(polarDistanceText(arcmin), shown) << arcmin;
}

TEST(Panels, NegativeAnglesCarryOneSignInFrontOfTheDegrees) {
  struct {
    float degrees;
    const char* shown;
  } cases[] = {
      {-0.5f, "   -0 ﾟ 30 '  0 \""},     {-1.5f, "   -1 ﾟ 30 '  0 \""},   {-0.0001f, "    0 ﾟ  0 '  0 \""},
      {-0.9730153f, "   -0 ﾟ 58 ' 22 \""}, {-89.99f, "  -89 ﾟ 59 ' 23 \""}, {-12.25f, "  -12 ﾟ 15 '  0 \""},
      {0.5f, "    0 ﾟ 30 '  0 \""},     {359.5f, "  359 ﾟ 30 '  0 \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    Records r = sample();
    const Sexagesimal s = splitSexagesimal(c.degrees);
    r.finder.altitudeD = s.whole, r.finder.altitudeM = s.minutes, r.finder.altitudeS = s.seconds;
    r.finder.azimuthD = s.whole, r.finder.azimuthM = s.minutes, r.finder.azimuthS = s.seconds;
    ScriptedPlatform graphic, numbers;
    writeGraphicValues(graphic.console, r.inputs());
    writeNumbersOnlyValues(numbers.console, r.inputs());
    EXPECT_EQ(textAt(graphic.console, 12, 55, 17), c.shown);
    EXPECT_EQ(textAt(graphic.console, 15, 55, 17), c.shown);
    EXPECT_EQ(textAt(numbers.console, 17, 55, 17), c.shown);
    EXPECT_EQ(textAt(numbers.console, 19, 55, 17), c.shown);
    EXPECT_EQ(textAt(numbers.console, 19, 72, 1), " ");  // nothing beyond the template's width
  }
}

TEST(Panels, MonochromePanelsAreAllWhite) {
  for (int numbersOnly : {0, 1}) {
    ScriptedPlatform sp;
    sp.console.requestScreen(3);
    Records r = sample();
    setUpMonochromeScreen(sp.console, r.scheme, r.colours);
    sp.console.clearScreen();
    r.settings.refraction = true;
    if (numbersOnly) {
      writeNumbersOnlyPanel(sp.console, r.inputs());
      writeNumbersOnlyValues(sp.console, r.inputs());
    } else {
      writeGraphicPanel(sp.console, r.inputs());
      writeGraphicValues(sp.console, r.inputs());
    }
    int written = 0;
    for (int row = 1; row <= kTextRows; ++row)
      for (int c = 1; c <= kTextColumns; ++c) {
        const TextCell cell = sp.console.readTextCell(row, c);
        if (cell.transparent()) continue;
        ++written;
        EXPECT_EQ(colourOfAttribute(cell.attribute), 7) << row << "," << c;
        EXPECT_FALSE(cell.reversed()) << row << "," << c;
      }
    EXPECT_GT(written, 100);
  }
}

}  // namespace
}  // namespace kov::test
