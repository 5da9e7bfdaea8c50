#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/ColourScheme.h"
#include "machine/ShiftJis.h"
#include "machine/Tint.h"
#include "display/ScreenSetUp.h"
#include "host/terminal/TerminalRenderer.h"
#include "support/ScriptedPlatform.h"
#include "terminal/TerminalBytes.h"

namespace kov {
namespace {

using test::count;
using test::cup;

// The colour title screen on a console of its own.
struct TitleScreen : testing::Test {
  TitleScreen() {
    console.requestScreen(3);
    setUpColourScreen(console, scheme, colours);
  }
  Console console;
  ColourScheme scheme;
  TextColours colours;
  TerminalSize size{100, 30};  // the screen stands centred: 2 rows down, 10 columns in
};

std::string at(int row, int column) { return cup(row + 2, column + 10); }

TEST_F(TitleScreen, FirstFrameClearsAndPlacesEveryCharacterAtItsColumn) {
  TerminalRenderer renderer;
  const std::string frame = renderer.render(console, size);
  EXPECT_EQ(frame.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  // Box pieces drawn one column wide keep the box closed and are followed by an explicit
  // position for the next cell.
  EXPECT_NE(frame.find(" ┏" + at(9, 27) + "━━" + at(9, 29)), std::string::npos) << frame;
  EXPECT_NE(frame.find("━┓"), std::string::npos);
  EXPECT_NE(frame.find(" ┃"), std::string::npos);
  // The title: each full-width character in its two cells, from column 31.
  EXPECT_NE(frame.find("\x1b[36mコ" + at(10, 33) + "ヴ" + at(10, 35) + "ァ"), std::string::npos)
      << frame;
  // Plain ASCII runs need no positions in between.
  EXPECT_NE(frame.find("For  TS - DUZ  Mount"), std::string::npos);
  EXPECT_EQ(renderer.sentCell(9, 26).flags & 8, 8);  // right half of ┏
}

TEST_F(TitleScreen, WideAmbiguousTerminalGetsTheBoxPiecesAlone) {
  TerminalRenderer renderer(RenderOptions{.wideAmbiguous = true});
  const std::string frame = renderer.render(console, size);
  EXPECT_NE(frame.find("┏" + at(9, 27) + "━" + at(9, 29) + "━"), std::string::npos);
  EXPECT_EQ(frame.find(" ┏"), std::string::npos);
}

TEST_F(TitleScreen, AFrameWithoutChangeSendsNothing) {
  TerminalRenderer renderer;
  renderer.render(console, size);
  EXPECT_EQ(renderer.render(console, size), "");
  // Rewriting a value with the same characters changes nothing either.
  console.setTextColour(7);
  console.setCursor(16, 25);
  console.writeText(shiftJisBytes("For"));
  EXPECT_EQ(renderer.render(console, size), "");
}

TEST_F(TitleScreen, OneChangedCellSendsOnlyThatCell) {
  TerminalRenderer renderer;
  renderer.render(console, size);
  console.setCursor(16, 26);
  console.writeText("X");  // in text colour 6, yellow, over black graphics
  EXPECT_EQ(renderer.render(console, size), at(16, 26) + "\x1b[0;33;48;5;16mX");
}

TEST_F(TitleScreen, FullWidthOverwrittenByHalfWidthResendsTheOtherHalf) {
  TerminalRenderer renderer;
  renderer.render(console, size);
  console.setCursor(10, 31);
  console.writeText("A");  // over the left half of コ: its right half becomes a blank
  const std::string frame = renderer.render(console, size);
  EXPECT_EQ(frame, at(10, 31) + "\x1b[0;33;48;5;16mA\x1b[36m ");
}

TEST_F(TitleScreen, TrueColourTerminalsGetTwentyFourBitColours) {
  TerminalRenderer renderer(RenderOptions{.colours = ColourDepth::trueColour, .wideAmbiguous = false});
  const std::string frame = renderer.render(console, size);
  EXPECT_NE(frame.find("48;2;0;0;0"), std::string::npos);
  EXPECT_EQ(frame.find("48;5;"), std::string::npos);
}

TEST_F(TitleScreen, SmallTerminalGetsAMessageUntilItIsLargeEnough) {
  TerminalRenderer renderer;
  const std::string message = renderer.render(console, TerminalSize{60, 20});
  EXPECT_NE(message.find(cup(11, 4) + "kov needs a terminal of at least 80 x 24 (now 60 x 20)"), std::string::npos)
      << message;
  EXPECT_EQ(renderer.render(console, TerminalSize{60, 20}), "");
  EXPECT_NE(renderer.render(console, TerminalSize{79, 30}).find("(now 79 x 30)"), std::string::npos);
  EXPECT_NE(renderer.render(console, TerminalSize{80, 23}).find("(now 80 x 23)"), std::string::npos);
  const std::string redraw = renderer.render(console, TerminalSize{80, 24});
  EXPECT_EQ(redraw.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(redraw.find("For  TS - DUZ  Mount"), std::string::npos);
}

TEST_F(TitleScreen, InvalidateSendsEverythingAgain) {
  TerminalRenderer renderer;
  const std::string first = renderer.render(console, size);
  renderer.invalidate();
  EXPECT_EQ(renderer.render(console, size), first);
}

// In 24 rows the last row's text (the notices) stands on the row above, in the cells it
// takes; nothing is sent to a 25th row, and the row above is whole again once the notice
// goes. A sixel picture then ends a row earlier, so that it cannot scroll the terminal.
TEST(TerminalRendererFolded, TheLastRowsTextStandsOnTheRowAbove) {
  for (const bool sixel : {false, true}) {
    Console console;
    console.requestScreen(3);
    console.setCursor(24, 51);
    console.writeText("ABCDEFGHIJ");
    console.setCursor(25, 52);
    console.writeText("X");
    console.setCursor(25, 60);
    console.writeText("NOTICE");
    TerminalRenderer renderer(RenderOptions{.sixel = sixel});
    const std::string first = renderer.render(console, TerminalSize{80, 24});
    EXPECT_EQ(first.find(";25H"), std::string::npos) << sixel;
    EXPECT_EQ(first.find(cup(25, 1)), std::string::npos) << sixel;
    EXPECT_EQ(renderer.sentCell(24, 51).ch, U'A');
    EXPECT_EQ(renderer.sentCell(24, 52).ch, U'X');
    EXPECT_EQ(renderer.sentCell(24, 53).ch, U'C');
    EXPECT_EQ(renderer.sentCell(24, 60).ch, U'N');
    EXPECT_EQ(renderer.sentCell(24, 61).ch, U'O');
    if (sixel) {
      EXPECT_NE(first.find("\"1;1;400;368"), std::string::npos);
    }
    console.setCursor(25, 52);
    console.writeText(" ");
    console.setCursor(25, 60);
    console.writeText("      ");
    const std::string gone = renderer.render(console, TerminalSize{80, 24});
    EXPECT_NE(gone.find(cup(24, 52) + "\x1b[0;37"), std::string::npos) << gone;
    EXPECT_EQ(renderer.sentCell(24, 52).ch, U'B');
    EXPECT_EQ(renderer.sentCell(24, 60).ch, U'J');
    EXPECT_EQ(renderer.sentCell(24, 61).ch, U' ');
    // One row more: the screen as it is, 25 rows.
    const std::string whole = renderer.render(console, TerminalSize{80, 25});
    EXPECT_NE(whole.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(renderer.sentCell(24, 52).ch, U'B');
  }
}

TEST(TerminalRendererGraphics, BlankCellsShowTheDisplayPageAsBraille) {
  Console console;
  console.requestScreen(3);  // default palette: 7 is grey, 0 black
  console.gfxSelectPages(0, 0);
  console.gfxLine(0, 0, 7, 0, 7);   // top dot row of cell (1, 1)
  console.gfxLine(12, 0, 12, 15, 7);  // a vertical line in the right half of cell (1, 2)
  console.setCursor(1, 3);
  console.writeText("A");  // text stands over the graphics
  TerminalRenderer renderer;
  renderer.render(console, TerminalSize{});
  EXPECT_EQ(renderer.sentCell(1, 1).ch, U'\u2809');  // dots 1 and 4
  EXPECT_EQ(renderer.sentCell(1, 2).ch, U'\u28B8');  // dots 4, 5, 6 and 8
  EXPECT_EQ(renderer.sentCell(1, 3).ch, U'A');
  EXPECT_EQ(renderer.sentCell(1, 4).ch, U' ');
  EXPECT_EQ(renderer.sentCell(1, 1).bg, renderer.sentCell(1, 4).bg);  // black, the most frequent
  EXPECT_NE(renderer.sentCell(1, 1).fg, renderer.sentCell(1, 1).bg);
}

TEST(TerminalRendererGraphics, OnlyTheDisplayPageIsShown) {
  Console console;
  console.requestScreen(3);
  console.gfxSelectPages(0, 1);
  console.gfxLine(0, 0, 7, 15, 7);  // drawn on the hidden page
  TerminalRenderer renderer;
  renderer.render(console, TerminalSize{});
  EXPECT_EQ(renderer.sentCell(1, 1).ch, U' ');
  console.gfxSelectPages(1, 0);
  const std::string frame = renderer.render(console, TerminalSize{});
  EXPECT_NE(renderer.sentCell(1, 1).ch, U' ');
  EXPECT_EQ(frame.find(cup(1, 1)), 0u);
  EXPECT_EQ(count(frame, "\x1b["), 2) << frame;  // one position, one colour change
}

TEST(TerminalRendererGraphics, PaletteChangeRecolours) {
  Console console;
  console.requestScreen(3);
  console.gfxSelectPages(0, 0);
  console.gfxLine(0, 0, 7, 0, 7);
  TerminalRenderer renderer(RenderOptions{.colours = ColourDepth::trueColour, .wideAmbiguous = false});
  renderer.render(console, TerminalSize{});
  console.setPalette(7, 0xF00);  // green at full level
  const std::string frame = renderer.render(console, TerminalSize{});
  EXPECT_NE(frame.find("38;2;0;255;0"), std::string::npos) << frame;
}

// The graphic layout as the program draws it; the marker moves between the two pages.
TEST(TerminalRendererProgram, MovingMarkerSendsOnlyTheCellsItTouched) {
  test::ScriptedPlatform sp;
  sp.clock.set(2024, 3, 10, 21, 0, 0);
  sp.frontEnd.clock = &sp.clock;
  sp.frontEnd.secondsPerRefresh = 600;
  sp.frontEnd.refreshLimit = 12;
  TerminalRenderer renderer;
  std::vector<std::string> frames;
  sp.frontEnd.onRefresh = [&](Console& console, long) { frames.push_back(renderer.render(console, TerminalSize{})); };
  test::runScripted(sp, "");
  ASSERT_GE(frames.size(), 10u);
  EXPECT_GT(frames[0].size(), 2500u);  // the whole reticle, once
  int markerSeen = 0;
  const std::string starYellow = "38;5;226";  // palette entry 6, 0xFF0
  for (std::size_t i = 2; i < frames.size(); ++i) {
    EXPECT_LT(frames[i].size(), 600u) << "frame " << i;
    if (frames[i].find(starYellow) != std::string::npos) ++markerSeen;
  }
  // A marker of one pixel still shows: the rarest colour of a cell gets the dots.
  EXPECT_GT(markerSeen, 3);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

double luminance(Rgb c) {
  auto lin = [](int v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// At night every colour a cell is sent with is a dim red at any colour depth, and nothing
// is brighter than the star marker's colour. Every character stands out from the cell's
// background (the reticle's labels over the disc too), text stays below the marker, and
// the rings' dots stay visible even where only black and two reds can be sent.
TEST(TerminalRendererNight, EveryCellColourIsADimRedAtEveryDepth) {
  for (const ColourDepth depth : {ColourDepth::trueColour, ColourDepth::colours256, ColourDepth::colours16}) {
    test::ScriptedPlatform sp;
    sp.clock.set(2024, 3, 10, 21, 0, 0);
    sp.frontEnd.clock = &sp.clock;
    sp.frontEnd.secondsPerRefresh = 600;
    sp.frontEnd.refreshLimit = 3;
    TerminalRenderer renderer(RenderOptions{.colours = depth, .night = true});
    std::string frame;
    TextSurface text;
    sp.frontEnd.onRefresh = [&](Console& console, long) {
      frame = renderer.render(console, TerminalSize{});
      text = console.text();
    };
    test::runScripted(sp, "");
    const Rgb marker = renderer.sentRgb(TerminalRenderer::encoded(tinted(Rgb{255, 255, 0}, Tint::night)));
    EXPECT_GT(marker.r, 128) << static_cast<int>(depth);
    int colours = 0, characters = 0, dotCells = 0;
    for (int row = 1; row <= kTextRows; ++row)
      for (int column = 1; column <= kTextColumns; ++column) {
        const ShownCell& cell = renderer.sentCell(row, column);
        const TextCell& t = text.cells[row - 1][column - 1];
        if (!t.transparent() && (t.attribute & attr::visible) && (t.fullWidth() || t.code != ' ')) {
          ++characters;
          const Rgb fg = renderer.sentRgb(cell.fg), bg = renderer.sentRgb(cell.bg);
          const double ratio = (std::max(luminance(fg), luminance(bg)) + 0.05) / (std::min(luminance(fg), luminance(bg)) + 0.05);
          EXPECT_GE(ratio, 1.8) << row << "," << column << " depth " << static_cast<int>(depth) << ": " << int(fg.r)
                                << " on " << int(bg.r);
          EXPECT_LT(fg.r, marker.r) << row << "," << column << " depth " << static_cast<int>(depth);
        }
        // Braille dots (the rings, the marker) never take their cell's background colour.
        if (cell.ch > 0x2800 && cell.ch <= 0x28FF) {
          ++dotCells;
          EXPECT_FALSE(renderer.sentRgb(cell.fg) == renderer.sentRgb(cell.bg))
              << row << "," << column << " depth " << static_cast<int>(depth);
        }
        for (const std::uint32_t colour : {cell.fg, cell.bg}) {
          if (colour == 0) continue;  // a blank's foreground: never seen
          const Rgb c = renderer.sentRgb(colour);
          ++colours;
          EXPECT_LE(c.g, 13) << row << "," << column << " depth " << static_cast<int>(depth);
          EXPECT_LE(c.b, 13) << row << "," << column << " depth " << static_cast<int>(depth);
          EXPECT_LE(c.r, marker.r) << row << "," << column << " depth " << static_cast<int>(depth);
        }
      }
    EXPECT_GT(colours, 2000);
    EXPECT_GT(characters, 150);
    EXPECT_GT(dotCells, 100);
    // No sequence of another colour model slipped through.
    if (depth == ColourDepth::colours16) {
      EXPECT_EQ(frame.find(";5;"), std::string::npos);
    }
  }
}

// Sixteen colours: only the ANSI colour numbers, by day too.
TEST(TerminalRendererDepth, SixteenColoursUseTheAnsiNumbersOnly) {
  test::ScriptedPlatform sp;
  sp.clock.set(2024, 3, 10, 21, 0, 0);
  sp.frontEnd.clock = &sp.clock;
  sp.frontEnd.refreshLimit = 2;
  TerminalRenderer renderer(RenderOptions{.colours = ColourDepth::colours16});
  std::string frames;
  sp.frontEnd.onRefresh = [&](Console& console, long) { frames += renderer.render(console, TerminalSize{}); };
  test::runScripted(sp, "");
  EXPECT_EQ(frames.find("38;5;"), std::string::npos);
  EXPECT_EQ(frames.find("48;2;"), std::string::npos);
  EXPECT_NE(frames.find("42m"), std::string::npos);  // the green disc as a cell background
}

}  // namespace
}  // namespace kov
