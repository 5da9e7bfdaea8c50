#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "records/ColourScheme.h"
#include "machine/Composition.h"
#include "machine/ShiftJis.h"
#include "machine/Tint.h"
#include "display/ScreenSetUp.h"
#include "support/ScriptedPlatform.h"

namespace kov {
namespace {

constexpr Rgb kWhite{255, 255, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0}, kBlack{0, 0, 0};

Rgb at(const std::vector<std::uint8_t>& rgb, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + x) * 3;
  return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

// A console in colour mode 3 showing page 0, whose top 32 pixel rows are drawing colour 1.
struct Screen {
  std::unique_ptr<Console> console = std::make_unique<Console>();
  std::vector<std::uint8_t> rgb;
  Screen() {
    console->requestScreen(3);
    console->gfxSelectPages(0, 0);
    for (int y = 0; y < 32; ++y) console->gfxLine(0, static_cast<float>(y), 639, static_cast<float>(y), 1);
  }
  void write(int row, int column, int colour, const char* utf8) {
    console->setCursor(row, column);
    console->setTextColour(colour);
    console->writeText(shiftJisBytes(utf8));
  }
  Rgb pixel(int x, int y, bool blinkOn = true) {
    composeScreen(*console, blinkOn, rgb);
    return at(rgb, x, y);
  }
};

// The default palette gives drawing colour 1 the code 0x007: blue at level 7.
constexpr Rgb kBackground{0, 0, 7 * 17};

// 'A' (8 x 16): row 9 is its cross-bar 0x7E, dots at x = 1..6; row 0 is empty.
TEST(Composition, GlyphDotsInTextColourOverTheGraphics) {
  Screen s;
  s.write(1, 1, 7, "A");
  EXPECT_EQ(s.pixel(1, 9), kWhite);
  EXPECT_EQ(s.pixel(6, 9), kWhite);
  EXPECT_EQ(s.pixel(0, 9), kBackground);
  EXPECT_EQ(s.pixel(7, 9), kBackground);
  EXPECT_EQ(s.pixel(3, 0), kBackground);
  // Below the graphics, where the page is colour 0 (black), and a blank cell shows it.
  EXPECT_EQ(s.pixel(100, 200), kBlack);
}

TEST(Composition, ReversedCellShowsItsColourAroundTheGraphicsInItsDots) {
  Screen s;
  s.write(1, 2, 2 + 8, "A");  // reverse green at columns 8..15
  EXPECT_EQ(s.pixel(8, 9), kGreen);         // no dot: the cell's colour
  EXPECT_EQ(s.pixel(9, 9), kBackground);    // a dot: the graphics through it
  EXPECT_EQ(s.pixel(12, 0), kGreen);
  // A reversed blank is a solid block of its colour, also over black graphics.
  s.write(20, 1, 2 + 8, " ");
  EXPECT_EQ(s.pixel(4, 19 * 16 + 8), kGreen);
}

TEST(Composition, BlinkingCellLosesItsDotsInTheOffPhase) {
  Screen s;
  s.write(1, 1, 6 + 16, "A");
  EXPECT_EQ(s.pixel(1, 9, true), kYellow);
  EXPECT_EQ(s.pixel(1, 9, false), kBackground);
  // Reverse and blink: off, the whole cell is its colour.
  s.write(1, 1, 6 + 24, "A");
  EXPECT_EQ(s.pixel(1, 9, true), kBackground);
  EXPECT_EQ(s.pixel(1, 9, false), kYellow);
}

TEST(Composition, FullWidthCellsTakeTheirHalfOfThePattern) {
  Screen s;
  s.write(3, 1, 7, "━━");  // columns 1-4, dot rows 32..47
  for (int x = 0; x < 32; ++x) EXPECT_EQ(s.pixel(x, 32 + 7), kWhite) << x;
  EXPECT_EQ(s.pixel(5, 32 + 0), kBlack);
  // A kanji: its two cells differ, so the right cell does not repeat the left.
  s.write(5, 1, 7, "漢");
  composeScreen(*s.console, true, s.rgb);
  bool differs = false;
  for (int y = 64; y < 80; ++y)
    for (int x = 0; x < 8; ++x) differs |= !(at(s.rgb, x, y) == at(s.rgb, x + 8, y));
  EXPECT_TRUE(differs);
}

TEST(Composition, PaletteAndColourModes) {
  Screen s;
  s.console->setPalette(1, 0x900);  // mode 3: 0xGRB, green at level 9
  EXPECT_EQ(s.pixel(0, 0), (Rgb{0, 153, 0}));
  s.console->setPalette(1, 0xF80);
  EXPECT_EQ(s.pixel(0, 0), (Rgb{136, 255, 0}));
  // Mode 0: 8 digital colours, bit 0 blue, bit 1 red, bit 2 green.
  s.console->selectColourMode(0);
  s.console->setPalette(1, 2);
  EXPECT_EQ(s.pixel(0, 0), (Rgb{255, 0, 0}));
  s.console->setPalette(1, 5);
  EXPECT_EQ(s.pixel(0, 0), (Rgb{0, 255, 255}));
}

TEST(Composition, ShowsTheDisplayPageNotTheDrawingPage) {
  Screen s;
  s.console->gfxSelectPages(1, 0);
  s.console->gfxLine(0, 100, 639, 100, 15);
  EXPECT_EQ(s.pixel(10, 100), kBlack);
  s.console->gfxSelectPages(0, 1);
  EXPECT_EQ(s.pixel(10, 100), kWhite);  // colour 15 is 0xFFF by default
  EXPECT_EQ(s.pixel(10, 0), kBlack);
}

TEST(Composition, HiddenCellShowsNoDots) {
  Screen s;
  s.write(1, 1, 7, "A");
  TextSurface text = s.console->text();
  text.cells[0][0].attribute &= static_cast<std::uint8_t>(~attr::visible);
  composeScreen(text, s.console->graphics(), true, s.rgb);
  EXPECT_EQ(at(s.rgb, 1, 9), kBackground);
}

TEST(Composition, InvalidByteShowsTheReplacement) {
  Screen s;
  s.console->setCursor(1, 1);
  s.console->writeText(std::string("\x85", 1));  // a lead byte without its trail byte
  composeScreen(*s.console, true, s.rgb);
  int ink = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ink += at(s.rgb, x, y) == kWhite;
  EXPECT_GT(ink, 10);
}

// The composer that the window keeps must always hold what a full composition gives,
// while composing nothing when nothing changed.
TEST(Composition, ComposerKeepsUpWithEveryKindOfChange) {
  Screen s;
  auto composer = std::make_unique<ScreenComposer>();
  std::vector<std::uint8_t> full;
  auto check = [&](bool blinkOn, bool expectChange, const char* what) {
    EXPECT_EQ(composer->update(s.console->text(), s.console->graphics(), blinkOn), expectChange) << what;
    composeScreen(*s.console, blinkOn, full);
    EXPECT_TRUE(composer->picture() == full) << what;
  };
  check(true, true, "first picture");
  check(true, false, "nothing changed");
  s.write(12, 40, 7, "漢A");
  check(true, true, "text");
  s.console->gfxLine(0, 390, 639, 390, 4);
  check(true, true, "graphics on the display page");
  s.console->gfxSelectPages(1, 0);
  s.console->gfxLine(0, 200, 639, 200, 4);
  check(true, false, "graphics on the hidden page");
  s.console->gfxSelectPages(0, 1);
  check(true, true, "page flip");
  s.console->setPalette(4, 0x0F0);
  check(true, true, "palette");
  check(false, false, "blink phase without blinking cells");
  s.write(25, 1, 7 + 16, "B");
  check(false, true, "a blinking cell written in the off phase");
  check(true, true, "blink phase");
  EXPECT_TRUE(composer->update(s.console->text(), s.console->graphics(), true, Tint::night)) << "tint";
  composeScreen(*s.console, true, full, Tint::night);
  EXPECT_TRUE(composer->picture() == full) << "tint";
  EXPECT_FALSE(composer->update(s.console->text(), s.console->graphics(), true, Tint::night)) << "same tint";
  composer->invalidate();
  check(true, true, "invalidated");
}

// Relative luminance of an sRGB colour, worked out here on its own.
double luminance(Rgb c) {
  auto lin = [](int v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// Every colour the console can show: the 4096 analogue codes (which include the eight
// digital and text colours).
std::vector<Rgb> everyColour() {
  std::vector<Rgb> all;
  for (int r = 0; r < 16; ++r)
    for (int g = 0; g < 16; ++g)
      for (int b = 0; b < 16; ++b)
        all.push_back(Rgb{static_cast<std::uint8_t>(r * 17), static_cast<std::uint8_t>(g * 17), static_cast<std::uint8_t>(b * 17)});
  return all;
}

double contrast(Rgb a, Rgb b) {
  const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
  return std::max(la, lb) / std::min(la, lb);
}

using TintFunction = Rgb (*)(Rgb, Tint);
constexpr TintFunction kTintFunctions[] = {tinted, tintedText};

TEST(Tint, DayLeavesEveryColourAlone) {
  for (const TintFunction f : kTintFunctions)
    for (const Rgb c : everyColour()) ASSERT_EQ(f(c, Tint::day), c);
}

// Both night mappings, for the graphics palette and for the text colours.
TEST(Tint, NightIsADimRedInTheOrderOfLightness) {
  std::vector<Rgb> all = everyColour();
  std::sort(all.begin(), all.end(), [](Rgb a, Rgb b) { return luminance(a) < luminance(b); });
  for (const TintFunction f : kTintFunctions) {
    SCOPED_TRACE(f == tinted ? "graphics" : "text");
    EXPECT_EQ(f(kBlack, Tint::night), kBlack);
    int previous = 0;
    for (const Rgb c : all) {
      const Rgb n = f(c, Tint::night);
      ASSERT_LE(n.g, 12) << int(c.r) << ',' << int(c.g) << ',' << int(c.b);  // 5 % of full scale
      ASSERT_LE(n.b, 12) << int(c.r) << ',' << int(c.g) << ',' << int(c.b);
      ASSERT_GE(n.r, previous) << int(c.r) << ',' << int(c.g) << ',' << int(c.b);
      if (!(c == kBlack)) {
        ASSERT_GT(n.r, 0) << "a colour turned black";
      }
      previous = n.r;
    }
    // Colours of clearly different lightness stay apart.
    EXPECT_LT(f(Rgb{0, 0, 255}, Tint::night).r, f(Rgb{0, 153, 0}, Tint::night).r);
    EXPECT_LT(f(Rgb{0, 153, 0}, Tint::night).r, f(Rgb{0, 255, 255}, Tint::night).r);
  }
  // The eight text colours keep their order too, and the lightest stays below the marker.
  for (int n = 0; n < 8; ++n)
    for (int m = 0; m < 8; ++m)
      if (luminance(textColourRgb(n)) < luminance(textColourRgb(m))) {
        EXPECT_LT(tintedText(textColourRgb(n), Tint::night).r, tintedText(textColourRgb(m), Tint::night).r) << n << ' ' << m;
      }
  EXPECT_LT(tintedText(kWhite, Tint::night).r, tinted(kYellow, Tint::night).r);
}

// The program's graphic screen at the default site, composed at night: the red labels of
// the reticle (text cells) stand out from the disc (graphics) under them, the marker is
// the brightest dot, and nothing has green or blue.
TEST(Tint, TheReticleLabelsStayReadableOnTheNightScreen) {
  test::ScriptedPlatform sp;
  sp.clock.set(2024, 3, 20, 21, 30, 0);
  sp.frontEnd.refreshLimit = 5;
  test::runScripted(sp, "");
  const Console& console = sp.console;
  const ColourScheme scheme;
  std::vector<std::uint8_t> day, night;
  composeScreen(console, true, day);
  composeScreen(console, true, night, Tint::night);
  const GfxPage& page = console.graphics().pages[console.graphics().displayPage & 1];
  const Rgb dayLabel = textColourRgb(scheme.labelColour), dayDisc = shownColour(console.graphics(), scheme.discColour);
  ASSERT_EQ(dayDisc, (Rgb{0, 153, 0}));
  const Rgb nightDisc = tinted(dayDisc, Tint::night);
  int labelDots = 0, brightest = 0;
  double lowest = 100;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb n = at(night, x, y);
      ASSERT_LE(n.g, 12) << x << ',' << y;
      ASSERT_LE(n.b, 12) << x << ',' << y;
      const bool overDisc = (page[static_cast<std::size_t>(y) * kGfxWidth + x] & 15) == scheme.discColour;
      if (overDisc && at(day, x, y) == dayDisc) {
        ASSERT_EQ(n, nightDisc) << x << ',' << y;
      }
      // A red dot where the page holds the green disc is a label's dot.
      if (overDisc && at(day, x, y) == dayLabel) {
        ++labelDots;
        lowest = std::min(lowest, contrast(n, nightDisc));
      }
      brightest = std::max<int>(brightest, n.r);
    }
  EXPECT_GT(labelDots, 200) << "the hour and year labels over the disc";
  EXPECT_GE(lowest, 1.8) << "label " << int(tintedText(dayLabel, Tint::night).r) << " on disc " << int(nightDisc.r);
  // The marker is the brightest dot, and only the marker is that bright.
  const Rgb marker = tinted(shownColour(console.graphics(), scheme.starColour), Tint::night);
  EXPECT_EQ(brightest, marker.r);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (at(night, x, y).r == brightest) {
        ASSERT_EQ(at(day, x, y), shownColour(console.graphics(), scheme.starColour)) << x << ',' << y;
      }
}

// The finder's picture at night: the disc, the black reticle lines, the red labels, the
// white and cyan figures and the yellow marker of the colour set-up.
TEST(Tint, TheMarkerStaysTheBrightestThingOnTheNightScreen) {
  auto console = std::make_unique<Console>();
  console->requestScreen(3);
  ColourScheme scheme;
  TextColours colours;
  setUpColourScreen(*console, scheme, colours);
  console->gfxSelectPages(0, 0);
  for (int y = 0; y < 400; ++y) console->gfxLine(0, static_cast<float>(y), 399, static_cast<float>(y), scheme.discColour);
  console->gfxLine(0, 200, 399, 200, scheme.reticleColour);
  console->gfxCircle(230, 290, 4, scheme.starColour);
  for (int colour = 1; colour <= 7; ++colour) {
    console->setCursor(colour, 52);
    console->setTextColour(colour);
    console->writeText(shiftJisBytes("準ユリウス日 61394"));
  }
  console->setCursor(12, 20);
  console->setTextColour(scheme.labelColour);
  console->writeText(shiftJisBytes("2015"));

  std::vector<std::uint8_t> rgb;
  composeScreen(*console, true, rgb, Tint::night);
  const Rgb marker = tinted(shownColour(console->graphics(), scheme.starColour), Tint::night);
  int brightest = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb p = at(rgb, x, y);
      ASSERT_LE(p.g, 12);
      ASSERT_LE(p.b, 12);
      brightest = std::max<int>(brightest, p.r);
    }
  EXPECT_EQ(brightest, marker.r);
  EXPECT_EQ(at(rgb, 234, 290), marker);
  EXPECT_EQ(at(rgb, 100, 200), kBlack);  // a reticle line
  const Rgb disc = at(rgb, 100, 100);
  EXPECT_GT(disc.r, 0);
  EXPECT_LT(disc.r, marker.r / 2);  // the large disc stays dim
}

TEST(Composition, WritesAPngAndReportsAFailure) {
  Screen s;
  s.write(1, 1, 7, "kov");
  const std::string path = ::testing::TempDir() + "composition_test.png";
  ASSERT_TRUE(writeScreenPng(*s.console, path));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\x90", 8));  // 640 x 400
  std::remove(path.c_str());
  EXPECT_FALSE(writeScreenPng(*s.console, "/nonexistent-directory/screen.png"));
}

}  // namespace
}  // namespace kov
