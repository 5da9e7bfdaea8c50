#include <gtest/gtest.h>

#include "machine/ShiftJis.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

TEST(Console, FullWidthTextTakesTwoCellsWithItsJisCode) {
  ScriptedPlatform sp;
  sp.console.setCursor(10, 31);
  sp.console.writeText(sj("コ┏"));
  const TextCell left = sp.console.readTextCell(10, 31), right = sp.console.readTextCell(10, 32);
  EXPECT_TRUE(left.fullWidth());
  EXPECT_FALSE(left.rightHalf());
  EXPECT_TRUE(right.rightHalf());
  EXPECT_EQ(left.jis(), 0x2533);  // コ
  EXPECT_EQ(sp.console.readTextCell(10, 33).jis(), 0x2C33);  // the PC-98 box piece 0x86B1
  EXPECT_EQ(textAt(sp.console, 10, 31, 4), "コ┏");
  EXPECT_EQ(sp.console.text().cursorColumn, 35);
}

TEST(Console, InvalidShiftJisNeverBreaksTheSurface) {
  ScriptedPlatform sp;
  sp.console.writeText(std::string("\x81\x20\xFF\x82", 4));
  EXPECT_EQ(sp.console.text().cursorColumn, 5);
  EXPECT_EQ(utf8FromSjis(std::string("\x81", 1)), "\xEF\xBF\xBD");
}

TEST(Console, TranscriptHoldsTheLinesSinceTheLastClearing) {
  ScriptedPlatform sp;
  sp.console.writeLine("old");
  sp.console.clearScreen();
  sp.console.writeLine(" KOV.EXE  ver. 1.41");
  sp.console.writeLine("");
  EXPECT_EQ(sp.console.transcript(), (std::vector<std::string>{" KOV.EXE  ver. 1.41", ""}));
}

// The lines and notes go to the sink the console was given, which outlives it: a clearing
// of the screen starts the transcript again and keeps the notes.
TEST(Console, WritesWhatStaysAfterTheEndIntoItsSink) {
  EndNotes notes;
  {
    Console console(nullptr, &notes);
    console.writeLine("old");
    console.noteForTheEnd("lg.dat:3: no longitude; the line is not used");
    console.clearScreen();
    console.writeLine("new");
  }
  EXPECT_EQ(notes.transcript(), std::vector<std::string>{"new"});
  EXPECT_EQ(notes.notes(), std::vector<std::string>{"lg.dat:3: no longitude; the line is not used"});
}

TEST(Console, TrapRunsAtTheNextOperationAndIsHeldOffWhileItRuns) {
  ScriptedPlatform sp;
  int runs = 0;
  sp.console.trapKeyStruck(0x10, 0x19);  // before the trap exists: nothing
  sp.console.defineTrapKey(0x10, 0x19, [&] {
    ++runs;
    sp.console.trapKeyStruck(0x10, 0x19);  // struck again while printing
    sp.console.writeText("x");            // no nested run
  });
  sp.console.enableTrap();
  sp.console.writeText("a");
  EXPECT_EQ(runs, 0);
  sp.console.trapKeyStruck(0x11, 0x19);  // SHIFT+CTRL+P is not the trap
  sp.console.writeText("a");
  EXPECT_EQ(runs, 0);
  sp.console.trapKeyStruck(0x10, 0x19);
  sp.console.writeText("a");
  EXPECT_EQ(runs, 1);
  sp.console.writeText("a");  // the one struck during the handler
  EXPECT_EQ(runs, 2);
}

TEST(Console, EachKeyEventIsSeenByOneRead) {
  ScriptedPlatform sp;
  EXPECT_EQ(sp.console.latestKeyCode(), 0xFF);
  tapKey(sp.console, 0x3D);
  EXPECT_EQ(sp.console.latestKeyCode(), 0x3D);
  EXPECT_EQ(sp.console.latestKeyCode(), 0xBD);
  EXPECT_EQ(sp.console.latestKeyCode(), 0xBD);
}

}  // namespace
}  // namespace kov::test
