#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/terminal/Sixel.h"
#include "host/terminal/TerminalRenderer.h"
#include "host/terminal/TerminalReplies.h"
#include "support/ScriptedPlatform.h"
#include "terminal/TerminalBytes.h"

namespace kov {
namespace {

using test::count;
using test::cup;

TEST(Sixel, TinyPictureGivesTheExactBytes) {
  // 6 x 7: a band of six rows and a band of one.
  const std::vector<std::uint8_t> pixels = {
      1, 1, 1, 1, 1, 0,  //
      0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 0, 0, 0,  //
      1, 1, 0, 0, 0, 0,
  };
  std::array<Rgb, 16> colours{};
  colours[1] = Rgb{255, 128, 0};
  colours[2] = Rgb{1, 2, 3};  // unused: no register
  std::string out;
  appendSixel(out, pixels.data(), 6, 7, colours);
  EXPECT_EQ(out,
            "\x1bP0;1;0q\"1;1;6;7"
            "#0;2;0;0;0#1;2;100;50;0"
            "#0!5}~$#1!5@"
            "-#0?" "?!4@$#1@@"
            "\x1b\\");
}

TEST(TerminalReplies, AnswersAreTakenOutAndNoted) {
  struct Case {
    std::string input, kept;
    bool sixel, attributes;
    int column, cellWidth, cellHeight;
  };
  const Case cases[] = {
      {"\x1b[?62;4;6c", "", true, true, 0, 0, 0},
      {"\x1b[?1;2c", "", false, true, 0, 0, 0},
      {"\x1b[?4c", "", false, true, 0, 0, 0},  // 4 as the device class is no sixel
      {"\x1b[6;20;10t", "", false, false, 0, 10, 20},
      // Keys typed meanwhile stay, in their order; other sequences are keys too.
      {"a\x1b[1;3R\x1b[6;16;8tq\x1b[A\x1b[?63;1;4c", "aq\x1b[A", true, true, 3, 8, 16},
      {"\x1b[?62;4", "\x1b[?62;4", false, false, 0, 0, 0},  // cut off: not yet an answer
  };
  for (const Case& c : cases) {
    std::string input = c.input;
    TerminalReplies replies;
    takeTerminalReplies(input, replies);
    EXPECT_EQ(input, c.kept) << c.input;
    EXPECT_EQ(replies.sixel, c.sixel) << c.input;
    EXPECT_EQ(replies.deviceAttributes, c.attributes) << c.input;
    EXPECT_EQ(replies.cursorColumn, c.column) << c.input;
    EXPECT_EQ(replies.cellWidth, c.cellWidth) << c.input;
    EXPECT_EQ(replies.cellHeight, c.cellHeight) << c.input;
  }
}

constexpr RenderOptions kSixel{.wideAmbiguous = false, .sixel = true, .cellWidth = 8, .cellHeight = 16};

// The text over the reticle is part of the picture, drawn with the screen's own glyphs:
// no cell there is written, and a change of text sends a small patch of the picture.
TEST(TerminalRendererSixel, TextOverThePictureIsInThePicture) {
  Console console;
  console.requestScreen(3);
  console.gfxSelectPages(0, 0);
  console.gfxLine(0, 0, 399, 399, 7);
  console.setCursor(1, 3);
  console.writeText("A");
  console.setCursor(1, 60);
  console.writeText("B");
  TerminalRenderer renderer(kSixel);
  // 80 x 25: the last row stays in cells, so the picture cannot scroll the terminal.
  const std::string first = renderer.render(console, TerminalSize{});
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J" + cup(1, 1) + "\x1bP0;1;0q\"1;1;400;384", 0), 0u) << first.substr(0, 40);
  EXPECT_EQ(count(first, "\x1bP"), 1);
  EXPECT_EQ(renderer.sentCell(1, 3).ch, U'\0');
  EXPECT_EQ(renderer.sentCell(1, 60).ch, U'B');
  EXPECT_NE(renderer.sentCell(25, 1).ch, U'\0');
  // Text that runs on past the picture's columns stays in line with itself, as cells.
  console.setCursor(2, 48);
  console.writeText("WXYZ");
  renderer.render(console, TerminalSize{});
  EXPECT_EQ(renderer.sentCell(2, 48).ch, U'W');
  EXPECT_EQ(renderer.sentCell(2, 51).ch, U'Z');
  console.setCursor(2, 48);
  console.writeText("    ");
  EXPECT_NE(renderer.render(console, TerminalSize{}).find("\"1;1;400;384"), std::string::npos);  // drawn over
  EXPECT_EQ(renderer.sentCell(2, 48).ch, U'\0');

  console.setCursor(1, 3);
  console.writeText(" ");
  const std::string patch = renderer.render(console, TerminalSize{});
  EXPECT_EQ(patch.rfind(cup(1, 3) + "\x1bP0;1;0q\"1;1;8;16", 0), 0u) << patch;
  EXPECT_EQ(renderer.render(console, TerminalSize{}), "");
  // With a row to spare below, the picture covers every row.
  EXPECT_NE(renderer.render(console, TerminalSize{80, 26}).find("\"1;1;400;400"), std::string::npos);
}

// The row below the picture shows its text on black and no braille of the graphics the
// picture already holds; text that runs on past the picture's columns (a long site name)
// stands on black too, never on the terminal's own background.
TEST(TerminalRendererSixel, CellsInThePicturesColumnsStandOnBlack) {
  Console console;
  console.requestScreen(3);
  console.gfxSelectPages(0, 0);
  for (int y = 0; y < 400; ++y) console.gfxLine(0, static_cast<float>(y), 639, static_cast<float>(y), 2);  // a filled area
  console.gfxLine(100, 0, 100, 399, 7);
  console.setCursor(1, 47);
  console.writeText("SITENAME");
  console.setCursor(25, 1);
  console.writeText("NOTE");
  TerminalRenderer renderer(kSixel);
  renderer.render(console, TerminalSize{});
  const std::uint32_t black = TerminalRenderer::encoded(Rgb{0, 0, 0});
  for (int column = 1; column <= kSixelColumns; ++column) {
    const ShownCell& cell = renderer.sentCell(25, column);
    EXPECT_FALSE(cell.ch >= 0x2800 && cell.ch <= 0x28FF) << column;
    EXPECT_EQ(cell.bg, black) << column;
  }
  EXPECT_EQ(renderer.sentCell(25, 1).ch, U'N');
  EXPECT_EQ(renderer.sentCell(25, 5).ch, U' ');
  for (int column = 47; column <= 50; ++column) {
    EXPECT_EQ(renderer.sentCell(1, column).bg, black) << column;
    EXPECT_NE(renderer.sentCell(1, column).ch, U'\0') << column;
  }
  // Beyond the picture's columns the cells show the graphics as before.
  EXPECT_NE(renderer.sentCell(25, 51).bg, black);
}

// Cells of other proportions: one scale for both directions (a square stays square),
// the picture centred in the cells it covers, and the rest of them black.
TEST(TerminalRendererSixel, PictureKeepsItsProportionsInCellsOfAnyShape) {
  struct Case {
    int cellWidth, cellHeight;
  };
  for (const Case c : {Case{10, 20}, Case{9, 14}, Case{7, 18}}) {
    Console console;
    console.requestScreen(3);
    console.gfxSelectPages(0, 0);
    for (int y = 100; y < 180; ++y) console.gfxLine(100, static_cast<float>(y), 179, static_cast<float>(y), 7);
    TerminalRenderer renderer(RenderOptions{.sixel = true, .cellWidth = c.cellWidth, .cellHeight = c.cellHeight});
    renderer.render(console, TerminalSize{100, 30});
    int width = 0, height = 0;
    const std::vector<std::uint8_t>& picture = renderer.lastSixel(width, height);
    EXPECT_EQ(width, kSixelColumns * c.cellWidth);
    EXPECT_EQ(height, kSixelRows * c.cellHeight);
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (picture[static_cast<std::size_t>(y * width + x)] != 0) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    EXPECT_NEAR(x1 - x0, y1 - y0, 1) << c.cellWidth << " x " << c.cellHeight;
    // The first and last rows and columns of the picture are the black of the screen.
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(picture[static_cast<std::size_t>(x)], 0);
      EXPECT_EQ(picture[static_cast<std::size_t>((height - 1) * width + x)], 0);
    }
  }
}

// The graphic layout as the program draws it; the marker moves between the two pages.
TEST(TerminalRendererSixel, MovingMarkerSendsOnlyASmallPatch) {
  test::ScriptedPlatform sp;
  sp.clock.set(2024, 3, 10, 21, 0, 0);
  sp.frontEnd.clock = &sp.clock;
  sp.frontEnd.secondsPerRefresh = 600;
  sp.frontEnd.refreshLimit = 12;
  TerminalRenderer renderer(kSixel);
  std::vector<std::string> frames;
  sp.frontEnd.onRefresh = [&](Console& console, long) { frames.push_back(renderer.render(console, TerminalSize{})); };
  test::runScripted(sp, "");
  ASSERT_GE(frames.size(), 10u);
  const std::size_t full = frames[0].size();
  EXPECT_NE(frames[0].find("\"1;1;400;384"), std::string::npos);
  int patches = 0;
  for (std::size_t i = 2; i < frames.size(); ++i) {
    EXPECT_LT(frames[i].size(), full / 10) << "frame " << i;
    EXPECT_LE(count(frames[i], "\x1bP"), 1);
    EXPECT_EQ(frames[i].find("\"1;1;400;384"), std::string::npos) << "frame " << i;
    patches += count(frames[i], "\x1bP");
  }
  EXPECT_GT(patches, 3);
}

}  // namespace
}  // namespace kov
