#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/Sixel.h"
#include "platform/terminal/TerminalRenderer.h"
#include "platform/terminal/TerminalReplies.h"
#include "support/ScriptedPlatform.h"

namespace kov {
namespace {

std::string cup(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

int count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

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

// The cell positions after the picture: the text written over it.
std::vector<std::pair<int, int>> positionsAfterPicture(const std::string& frame) {
  std::vector<std::pair<int, int>> at;
  std::size_t from = frame.rfind("\x1b\\");
  from = from == std::string::npos ? 0 : from;
  for (std::size_t i = frame.find("\x1b[", from); i != std::string::npos; i = frame.find("\x1b[", i + 1)) {
    int row = 0, column = 0;
    char end = 0;
    if (std::sscanf(frame.c_str() + i, "\x1b[%d;%d%c", &row, &column, &end) == 3 && end == 'H')
      at.emplace_back(row, column);
  }
  return at;
}

TEST(TerminalRendererSixel, BlankCellsOverThePictureAreNotWritten) {
  Console console;
  console.requestScreen(3);
  console.gfxSelectPages(0, 0);
  console.gfxLine(0, 0, 399, 399, 7);
  console.setCursor(1, 3);
  console.writeText("A");
  TerminalRenderer renderer(kSixel);
  const std::string first = renderer.render(console, TerminalSize{});
  // Clear, the whole picture at the top left, then the text.
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J" + cup(1, 1) + "\x1bP0;1;0q\"1;1;400;400", 0), 0u) << first.substr(0, 40);
  EXPECT_EQ(count(first, "\x1bP"), 1);
  EXPECT_EQ(renderer.sentCell(1, 1).ch, U'\0');
  EXPECT_EQ(renderer.sentCell(1, 3).ch, U'A');
  for (const auto& [row, column] : positionsAfterPicture(first))
    if (column <= kSixelColumns) {
      EXPECT_TRUE(row == 1 && column == 3) << row << ";" << column;
    }

  // The text goes: its cell is drawn again from the picture, and nothing else.
  console.setCursor(1, 3);
  console.writeText(" ");
  EXPECT_EQ(renderer.render(console, TerminalSize{}).rfind(cup(1, 3) + "\x1bP0;1;0q\"1;1;8;16", 0), 0u);
  EXPECT_EQ(renderer.render(console, TerminalSize{}), "");
}

TEST(TerminalRendererSixel, PictureIsScaledToTheCellsAndTextCoveredByAPatchIsSentAgain) {
  Console console;
  console.requestScreen(3);
  console.gfxSelectPages(0, 0);
  console.setCursor(3, 5);
  console.writeText("AB");
  TerminalRenderer renderer(RenderOptions{.sixel = true, .cellWidth = 10, .cellHeight = 20});
  EXPECT_NE(renderer.render(console, TerminalSize{}).find("\"1;1;500;500"), std::string::npos);
  console.gfxLine(32, 32, 47, 32, 7);  // under both letters, cells (3, 5) and (3, 6)
  const std::string patch = renderer.render(console, TerminalSize{});
  EXPECT_EQ(patch.rfind(cup(3, 5) + "\x1bP0;1;0q\"1;1;20;20", 0), 0u) << patch;
  EXPECT_NE(patch.find("AB", patch.find("\x1b\\")), std::string::npos) << patch;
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
  EXPECT_NE(frames[0].find("\"1;1;400;400"), std::string::npos);
  int patches = 0;
  for (std::size_t i = 2; i < frames.size(); ++i) {
    EXPECT_LT(frames[i].size(), full / 10) << "frame " << i;
    EXPECT_LE(count(frames[i], "\x1bP"), 1);
    EXPECT_EQ(frames[i].find("\"1;1;400;400"), std::string::npos) << "frame " << i;
    patches += count(frames[i], "\x1bP");
  }
  EXPECT_GT(patches, 3);
}

}  // namespace
}  // namespace kov
