/*
 * Runs the two title-screen set-ups on a scripted console and reads back what they leave there.
 * Text is compared a row at a time, first the characters and then one colour digit per cell,
 * through the small helpers at the top. After that the tests look at the two objects the set-ups
 * fill in, the colour scheme and the text colour table, and at the graphics mode and palette. The
 * title tests dirty the console beforehand, so that leftovers on the rows they look at are caught.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "display/ScreenSetUp.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

// The colour number of every cell of a row, "." where the cell is blank.
std::string colourRow(Console& console, int row) {
  std::string out;
  for (int c = 1; c <= kTextColumns; ++c) {
    const TextCell cell = console.readTextCell(row, c);
    // One character per cell keeps the string in step with the columns, which holds while the
    // colour number is a single digit.
    out += cell.transparent() ? '.' : static_cast<char>('0' + colourOfAttribute(cell.attribute));
  }
  return out;
}

// Columns count from 1, so column 25 puts 24 blanks before the text.
std::string cells(int column, const std::string& text) {
  std::string row(static_cast<std::size_t>(column - 1), ' ');
  return row + text;
}

// The text is measured in bytes and the colours in cells, so a full-width character needs two
// colour digits. What follows on the 80 columns must be blank. A colour string longer than 80
// would wrap the unsigned subtraction.
void expectRow(Console& console, int row, const std::string& text, const std::string& colours) {
  const std::string shown = textAt(console, row, 1, 80);
  EXPECT_EQ(shown.substr(0, text.size()), text) << "row " << row;
  // substr throws when its start lies past the end, so the start is held to the length of the row.
  const std::string blanks = shown.substr(std::min(text.size(), shown.size()));
  EXPECT_EQ(blanks.find_first_not_of(' '), std::string::npos) << "row " << row << " after the text";
  EXPECT_EQ(colourRow(console, row), colours + std::string(80 - colours.size(), '.')) << "row " << row;
}

TEST(ScreenSetUp, ColourTitleScreen) {
  ScriptedPlatform sp;
  sp.console.requestScreen(3);
  sp.console.writeText("left over");
  ColourScheme scheme{};
  TextColours colours;
  setUpColourScreen(sp.console, scheme, colours);

  const std::string pad24(24, '.');
  expectRow(sp.console, 9, cells(25, "┏━━━━━━━━━━━┓"), pad24 + std::string(26, '2'));
  // The title's 14 cells follow a two-cell border and four blanks: 25 + 2 + 4 = 31, the column
  // where コ is looked for below.
  expectRow(sp.console, 10, cells(25, "┃    コヴァノリマス    ┃"),
            pad24 + "22" + "...." + std::string(14, '3') + "...." + "22");
  expectRow(sp.console, 11, cells(25, "┗━━━━━━━━━━━┛"), pad24 + std::string(26, '2'));
  expectRow(sp.console, 14, cells(25, "ver. 1.41  1992 / 09 / 21"),
            pad24 + "7777.7777..7777.7.77.7.77");
  expectRow(sp.console, 16, cells(25, "For  TS - DUZ  Mount"), pad24 + "777..77.7.777..77777");
  for (int row : {1, 8, 12, 13, 15, 17, 25}) EXPECT_EQ(colourRow(sp.console, row), std::string(80, '.')) << row;
  EXPECT_EQ(sp.console.readTextCell(10, 31).jis(), 0x2533);  // コ starts the title
  EXPECT_EQ(sp.console.readTextCell(9, 25).jis(), jisFromSjis(0x86B1));
  EXPECT_EQ(sp.console.readTextCell(9, 27).jis(), jisFromSjis(0x86A3));

  EXPECT_EQ(sp.console.text().colour, 6);
  EXPECT_FALSE(sp.console.text().cursorVisible);
  EXPECT_FALSE(sp.console.text().functionKeyLine);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(colours[n], n);
  EXPECT_EQ(scheme.colourMode, 3);
  EXPECT_EQ(scheme.labelColour, 4);
  EXPECT_EQ(scheme.reticleColour, 0);
  EXPECT_EQ(scheme.scaleColour, 14);
  EXPECT_EQ(scheme.discColour, 13);
  EXPECT_EQ(scheme.discEdgeColour, 13);
  EXPECT_EQ(scheme.starColour, 6);
  const GraphicsState& g = sp.console.graphics();
  EXPECT_EQ(g.colourMode, 3);
  const std::array<std::uint16_t, 16> palette = {0x000, 0x900, 0x070, 0x077, 0x700, 0x707, 0xFF0, 0x777,
                                                 0x444, 0x00F, 0x0F0, 0x0FF, 0xF00, 0x900, 0x000, 0x900};
  EXPECT_EQ(g.palette, palette);
}

TEST(ScreenSetUp, MonochromeTitleScreenIsAllWhite) {
  ScriptedPlatform sp;
  sp.console.requestScreen(3);
  ColourScheme scheme{};
  TextColours colours;
  setUpMonochromeScreen(sp.console, scheme, colours);

  const std::string pad24(24, '.');
  expectRow(sp.console, 9, cells(25, "┏━━━━━━━━━━━━━┓"), pad24 + std::string(30, '7'));
  // This box is 30 cells wide, 2 + 2 + 14 + 2 + 6 + 2 + 2, and its title starts at 25 + 2 + 2 =
  // 29.
  expectRow(sp.console, 10, cells(25, "┃  コヴァノリマス  98note  ┃"),
            pad24 + "77" + ".." + std::string(14, '7') + ".." + "777777" + ".." + "77");
  expectRow(sp.console, 11, cells(25, "┗━━━━━━━━━━━━━┛"), pad24 + std::string(30, '7'));
  expectRow(sp.console, 14, cells(25, "ver. 1.41  1992 / 09 / 21"), pad24 + "7777.7777..7777.7.77.7.77");
  expectRow(sp.console, 16, cells(25, "For  TS - DUZ  Mount"), pad24 + "777..77.7.777..77777");
  EXPECT_EQ(sp.console.readTextCell(10, 29).jis(), 0x2533);

  for (int n = 1; n <= 20; ++n) EXPECT_EQ(colours[n], n == 11 ? 15 : 7) << n;
  EXPECT_EQ(scheme.colourMode, 0);
  EXPECT_EQ(scheme.labelColour, 7);
  EXPECT_EQ(scheme.reticleColour, 7);
  EXPECT_EQ(scheme.scaleColour, 3);
  EXPECT_EQ(scheme.discColour, 0);
  EXPECT_EQ(scheme.discEdgeColour, 5);
  EXPECT_EQ(scheme.starColour, 3);
  const GraphicsState& g = sp.console.graphics();
  EXPECT_EQ(g.colourMode, 0);
  // The scheme's numbers only work together with these entries: 3 (scale, star) and 7 (label,
  // reticle) both show as 7, while 0 (disc) and 5 (its edge) both show as 0.
  for (int entry : {3, 7}) EXPECT_EQ(g.palette[static_cast<std::size_t>(entry)], 7) << entry;
  for (int entry : {0, 4, 5, 6}) EXPECT_EQ(g.palette[static_cast<std::size_t>(entry)], 0) << entry;
  EXPECT_EQ(g.palette[1], 1);  // untouched entries keep the digital colours
  EXPECT_FALSE(sp.console.text().cursorVisible);
  EXPECT_FALSE(sp.console.text().functionKeyLine);
}

TEST(ScreenSetUp, WithoutColourModeThreeTheColourSetUpFailsBeforeDrawing) {
  ScriptedPlatform sp;
  sp.frontEnd.colourMode3 = false;
  ColourScheme scheme{};
  TextColours colours;
  EXPECT_THROW(setUpColourScreen(sp.console, scheme, colours), FatalError);
  // The same console, scheme and colours must still serve the monochrome set-up after the
  // exception.
  setUpMonochromeScreen(sp.console, scheme, colours);
  EXPECT_EQ(textAt(sp.console, 10, 25, 30), "┃  コヴァノリマス  98note  ┃");
  EXPECT_EQ(sp.console.graphics().colourMode, 0);
}

}  // namespace
}  // namespace kov::test
