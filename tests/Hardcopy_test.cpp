#include <array>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "machine/Glyphs.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "hardcopy/Hardcopy.h"
#include "host/posix/PosixPrinter.h"
#include "fixtures/hardcopy/ScreenPicture.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

const std::string kFullSizeHeader("\r\n\x1bH\x1bT12\x1b" "D\x1bS0400", 16);
const std::string kHalfSizeHeader("\r\n\x1bH\x1bT06\x1bM\x1bS0400", 16);
const std::string kTrailer("\r\n\x1b" "c1", 5);

CharacterPattern halfWidthPattern(char c) {
  return readCharacterPattern(static_cast<std::uint16_t>(0x8000 | static_cast<std::uint8_t>(c)));
}

bool blankSpace() {
  const CharacterPattern space = halfWidthPattern(' ');
  for (const auto& row : space.rows)
    if (row[0] != 0) return false;
  return true;
}

struct PrintFixture : ::testing::Test {
  Console console;
  RecordingPrinter printer;
  void SetUp() override {
    ASSERT_TRUE(blankSpace()) << "the font's blank must have no dots";
    console.clearScreen();
  }
  std::vector<std::string> print(std::uint16_t planeMask = 1, std::uint16_t halfSize = 0) {
    printScreen(console, printer, planeMask, halfSize);
    return bitImageLines(printer.bytes);
  }
  // The data of text column c (0-based), printed as line 79 - c.
  std::string column(const std::vector<std::string>& lines, int c) { return lines.at(static_cast<std::size_t>(79 - c)); }
};

TEST_F(PrintFixture, BlankScreenIsEightyLinesOfZerosInOneJob) {
  for (std::uint16_t halfSize : {0, 1}) {
    printer.bytes.clear();
    print(1, halfSize);
    std::string expected;
    for (int line = 0; line < 80; ++line)
      expected += (halfSize ? kHalfSizeHeader : kFullSizeHeader) + std::string(400, '\0');
    expected += kTrailer;
    EXPECT_EQ(printer.bytes.size(), 33285u);
    EXPECT_TRUE(printer.bytes == expected) << "half size " << halfSize;
  }
  EXPECT_EQ(printer.begins, 2);
  EXPECT_EQ(printer.ends, 2);
}

TEST_F(PrintFixture, CellsPrintTheirPatternsReverseInverted) {
  console.setCursor(3, 10);
  console.writeText("A");
  console.setTextColour(7 + 8);
  console.writeText("A");
  console.setTextColour(2 + 16);  // colour and blinking do not change the print
  console.writeText("A");
  const auto lines = print();
  const CharacterPattern a = halfWidthPattern('A');
  for (int r = 0; r < 16; ++r) {
    const std::size_t y = static_cast<std::size_t>(2 * 16 + r);
    EXPECT_EQ(static_cast<std::uint8_t>(column(lines, 9)[y]), a.rows[r][0]) << r;
    EXPECT_EQ(static_cast<std::uint8_t>(column(lines, 10)[y]), static_cast<std::uint8_t>(~a.rows[r][0])) << r;
    EXPECT_EQ(static_cast<std::uint8_t>(column(lines, 11)[y]), a.rows[r][0]) << r;
  }
  // A reverse blank is a solid block of 8 x 16.
  console.clearScreen();
  console.setTextColour(7 + 8);
  console.setCursor(1, 1);
  console.writeText(" ");
  printer.bytes.clear();
  const auto block = print();
  EXPECT_EQ(column(block, 0).substr(0, 16), std::string(16, '\xFF'));
  EXPECT_EQ(column(block, 0).substr(16), std::string(384, '\0'));
}

TEST_F(PrintFixture, FullWidthCharacterPrintsRightHalfFirst) {
  console.setCursor(25, 1);
  console.writeText(shiftJisBytes("漢"));
  const auto lines = print();
  const CharacterPattern kan = readCharacterPattern(0x3441);  // 漢
  ASSERT_EQ(kan.widthBytes, 2);
  for (int r = 0; r < 16; ++r) {
    const std::size_t y = static_cast<std::size_t>(24 * 16 + r);
    EXPECT_EQ(static_cast<std::uint8_t>(lines[78][y]), kan.rows[r][1]) << "right half, line 78, row " << r;
    EXPECT_EQ(static_cast<std::uint8_t>(lines[79][y]), kan.rows[r][0]) << "left half, line 79, row " << r;
  }
}

TEST_F(PrintFixture, PlaneMaskChoosesColourBitsOfTheDrawingPage) {
  console.gfxSelectPages(0, 1);
  console.gfxLine(0, 100, 639, 100, 1);
  console.gfxLine(0, 101, 639, 101, 2);
  console.gfxLine(0, 102, 639, 102, 4);
  console.gfxLine(0, 103, 639, 103, 13);  // the colour disc: bits 0, 2, 3
  console.gfxLine(0, 104, 639, 104, 6);   // the star marker: no bit 0
  struct Case {
    std::uint16_t mask;
    std::array<bool, 5> inked;
  };
  for (const Case& k : {Case{1, {true, false, false, true, false}}, Case{6, {false, true, true, true, true}},
                        Case{8, {false, false, false, false, false}}}) {
    printer.bytes.clear();
    const auto lines = print(k.mask);
    for (int c : {0, 37, 79})
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(column(lines, c)[static_cast<std::size_t>(100 + i)], k.inked[i] ? '\xFF' : '\0')
            << "mask " << k.mask << " column " << c << " row " << 100 + i;
  }
  // Only the page selected for drawing is read.
  console.gfxSelectPages(1, 0);
  printer.bytes.clear();
  const auto other = print(7);
  EXPECT_EQ(column(other, 0)[100], '\0');
}

TEST_F(PrintFixture, HalfSizePacksNeighbouringDots) {
  struct Case {
    std::uint8_t screen, printed;
  };
  const Case cases[] = {{0x00, 0x0}, {0x80, 0x8}, {0x40, 0x8}, {0x01, 0x1}, {0x41, 0x9},
                        {0x24, 0x6}, {0xFF, 0xF}, {0x18, 0x6}, {0x0C, 0x2}};
  int y = 0;
  for (const Case& k : cases) {
    for (int bit = 0; bit < 8; ++bit)
      if (k.screen & (0x80 >> bit)) console.gfxLine(static_cast<float>(bit), static_cast<float>(y), static_cast<float>(bit), static_cast<float>(y), 1);
    ++y;
  }
  const auto lines = print(1, 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(static_cast<std::uint8_t>(column(lines, 0)[i]), cases[i].printed) << "screen byte " << int(cases[i].screen);
}

TEST_F(PrintFixture, EveryLineMatchesTheScreenDotByDot) {
  console.setCursor(1, 1);
  console.writeText(shiftJisBytes("Polaris 北極星 ﾎﾟﾗﾘｽ"));
  console.setTextColour(4 + 8);
  console.setCursor(12, 70);
  console.writeText(shiftJisBytes("逆 rev"));
  console.gfxCircle(320, 200, 150, 13);
  console.gfxLine(0, 0, 639, 399, 3);
  console.gfxLine(0, 399, 639, 0, 6);
  const auto lines = print(1);
  ASSERT_EQ(lines.size(), 80u);
  int wrong = 0;
  for (int c = 0; c < 80; ++c)
    for (int y = 0; y < 400; ++y) {
      std::uint8_t expected = 0;
      for (int i = 0; i < 8; ++i)
        if (expectedDot(console, 8 * c + i, y, 1)) expected |= static_cast<std::uint8_t>(0x80 >> i);
      if (static_cast<std::uint8_t>(column(lines, c)[static_cast<std::size_t>(y)]) != expected && ++wrong < 5)
        ADD_FAILURE() << "column " << c << " row " << y;
    }
  EXPECT_EQ(wrong, 0);
}

// --- the key and a failing printer ----------------------------------------------

// A printer whose device is not ready for a number of calls of moveOn, then takes the job.
class SlowPrinter : public Printer {
 public:
  void sendByte(std::uint8_t) override {}
  bool moveOn() override { return ++moves > notReady; }
  std::string lastJobFile() const override { return file; }
  int moves = 0, notReady = 0;
  std::string file;
};

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct DeskFixture : ::testing::Test {
  ScriptedFrontEnd frontEnd;
  Console console{&frontEnd};
  HardcopyDesk desk;
  std::array<TextCell, kTextColumns> before{};
  const Clock::time_point t0 = Clock::now();

  void SetUp() override {
    console.clearScreen();
    console.setCursor(25, 1);
    console.setTextColour(2);
    console.writeText("ABC");
    console.setTextColour(4 + 8);
    console.writeText(shiftJisBytes("漢字"));
    console.setTextColour(6 + 16);
    console.writeText(shiftJisBytes("xyzﾟ"));
    console.setCursor(25, 40);
    console.writeText(shiftJisBytes("全"));  // its right half is written over: a left half alone
    console.setTextColour(1);
    console.writeText("#");
    console.setCursor(25, 50);
    console.setTextColour(3);
    console.writeText(shiftJisBytes("角"));
    console.setCursor(25, 50);  // its left half is written over: a right half alone
    console.writeText("*");
    console.setCursor(25, 79);
    console.setTextColour(5);
    console.writeText(shiftJisBytes("端"));
    for (int c = 0; c < kTextColumns; ++c) before[static_cast<std::size_t>(c)] = console.text().cells[24][c];
    console.setTextColour(5 + 16);
    console.setCursor(3, 7);
    restart();
  }

  // A fresh desk at t0.
  void restart() {
    desk = HardcopyDesk();
    SlowPrinter idle;
    desk.tend(console, idle, t0);
  }

  std::string row25() const { return textAt(console, 25, 1, 80); }

  void expectRowAndStateRestored() {
    for (int c = 0; c < kTextColumns; ++c)
      EXPECT_EQ(console.text().cells[24][c], before[static_cast<std::size_t>(c)]) << "column " << c + 1;
    expectStateKept();
  }
  void expectStateKept() {
    EXPECT_EQ(console.text().colour, 5 + 16);
    EXPECT_EQ(console.text().cursorRow, 3);
    EXPECT_EQ(console.text().cursorColumn, 7);
  }
};

TEST_F(DeskFixture, AFailingPrinterShowsItsReasonForAWhileThenTheRowComesBack) {
  for (long failAt : {0L, 5000L}) {
    SCOPED_TRACE(failAt);
    restart();
    RecordingPrinter printer;
    printer.failAtByte = failAt;
    desk.onKey(console, printer);  // returns at once: nothing is held
    desk.tend(console, printer, t0);  // the step that follows: the message's time starts
    EXPECT_TRUE(frontEnd.holds.empty());
    EXPECT_EQ(printer.ends, 0);
    EXPECT_EQ(row25().rfind("印刷できません: test sink: out of paper", 0), 0u) << row25();
    expectStateKept();
    desk.tend(console, printer, t0 + milliseconds(2900));
    EXPECT_TRUE(desk.messageShown());
    desk.tend(console, printer, t0 + milliseconds(3100));
    EXPECT_FALSE(desk.messageShown());
    expectRowAndStateRestored();
  }
}

TEST_F(DeskFixture, AnUnopenablePrinterPathIsReported) {
  for (const char* path : {"/nonexistent-kov-dir/x.prn", "/proc/kov-printer"}) {
    restart();
    PathPrinter printer(path);
    desk.onKey(console, printer);
    desk.tend(console, printer, t0);
    EXPECT_NE(row25().find(path), std::string::npos) << row25();
    desk.tend(console, printer, t0 + milliseconds(3100));
    expectRowAndStateRestored();
  }
}

TEST_F(DeskFixture, AHardcopyToAFileShowsItsNameAndOneToADeviceNothing) {
  for (const std::string file : {"/tmp/kov-20261220-220000.prn", ""}) {
    SCOPED_TRACE(file);
    restart();
    SlowPrinter printer;
    printer.file = file;
    desk.onKey(console, printer);
    desk.tend(console, printer, t0);
    if (file.empty()) {
      EXPECT_FALSE(desk.messageShown());
    } else {
      EXPECT_EQ(row25().rfind("印刷しました: " + file, 0), 0u) << row25();
      desk.tend(console, printer, t0 + milliseconds(1900));
      EXPECT_TRUE(desk.messageShown());
      desk.tend(console, printer, t0 + milliseconds(2100));
    }
    expectRowAndStateRestored();
  }
}

TEST_F(DeskFixture, TheMessagesAreInTheLanguageOfTheCatalogue) {
  const Catalogue english = Catalogue::of(Language::english);
  RecordingPrinter failing;
  failing.failAtByte = 0;
  desk.onKey(console, failing, english);
  desk.tend(console, failing, t0, english);
  EXPECT_EQ(row25().rfind("Printer failed: test sink: out of paper", 0), 0u) << row25();
  desk.tend(console, failing, t0 + milliseconds(3100), english);
  expectRowAndStateRestored();
  SlowPrinter filed;
  filed.file = "/tmp/kov-20261220-220000.prn";
  desk.onKey(console, filed, english);
  desk.tend(console, filed, t0, english);
  EXPECT_EQ(row25().rfind("Printed file: /tmp/kov-20261220-220000.prn", 0), 0u) << row25();
  desk.tend(console, filed, t0 + milliseconds(2100), english);
  expectRowAndStateRestored();
}

TEST_F(DeskFixture, ADeviceThatIsNotReadyIsTendedBetweenStepsAndTheKeyWaits) {
  SlowPrinter printer;
  printer.file = "/tmp/x.prn";
  printer.notReady = 5;
  desk.onKey(console, printer);
  for (int step = 0; step < 5; ++step) {
    desk.tend(console, printer, t0 + milliseconds(step));
    EXPECT_TRUE(desk.printing());
    EXPECT_FALSE(desk.messageShown());
  }
  desk.onKey(console, printer);  // one job at a time
  desk.tend(console, printer, t0 + milliseconds(10));
  EXPECT_FALSE(desk.printing());
  EXPECT_EQ(printer.moves, 6);
  EXPECT_TRUE(desk.messageShown());
  // A new hardcopy while the message shows prints the screen without it.
  RecordingPrinter recorder;
  desk.onKey(console, recorder);
  const std::vector<std::string> lines = bitImageLines(recorder.bytes);
  ASSERT_EQ(lines.size(), 80u);
  expectRowAndStateRestored();
}

TEST(HardcopyKey, PrintsOnceInTheCycleAndTheCycleGoesOn) {
  ScriptedPlatform sp;
  sp.frontEnd.onRefresh = [](Console& console, long n) {
    if (n == 5)  // struck three times before the trap is served: one hardcopy
      for (int i = 0; i < 3; ++i) console.trapKeyStruck(shiftKey::ctrl, scan::p);
    if (n == 12) tapKey(console, scan::esc);
  };
  EXPECT_EQ(runScripted(sp, ""), 0);
  EXPECT_EQ(sp.printer.jobs, 1);
  EXPECT_EQ(sp.printer.bytes.size(), 33285u);
  EXPECT_EQ(bitImageLines(sp.printer.bytes).size(), 80u);
  EXPECT_GE(sp.frontEnd.refreshes, 12);
}

TEST(HardcopyKey, TheClockGoesOnWhileThePrinterWaitsAndItsMessageShows) {
  ScriptedPlatform sp;
  sp.printer.notReady = 20;
  sp.frontEnd.secondsPerRefresh = 1;
  std::vector<std::string> clocks;
  sp.frontEnd.onRefresh = [&](Console& console, long n) {
    if (n == 3) console.trapKeyStruck(shiftKey::ctrl, scan::p);
    if (n > 3) clocks.push_back(textAt(console, 8, 58, 12));
    if (n == 30) tapKey(console, scan::esc);
  };
  EXPECT_EQ(runScripted(sp, "-n"), 0);
  EXPECT_EQ(sp.printer.jobs, 1);
  EXPECT_GE(sp.printer.moves, 21);
  // Every step showed a new second, while the printer was waited for and after.
  for (std::size_t i = 1; i < clocks.size(); ++i) EXPECT_NE(clocks[i], clocks[i - 1]) << i;
}

TEST(HardcopyKey, DoesNothingBeforeTheCycle) {
  ScriptedPlatform sp;
  sp.files.add("world.obs", "Greenwich,0.0015W,51.4769N,46,+00.00\r\nParis,2.3364E,48.8363N,67,+01.00\r\n");
  bool selectionSeen = false;
  sp.frontEnd.onRefresh = [&](Console& console, long n) {
    if (n <= 3) {
      selectionSeen = selectionSeen || textAt(console, 2, 45, 20).find("地点を選択") != std::string::npos;
      console.trapKeyStruck(shiftKey::ctrl, scan::p);
    }
    if (n == 4) tapKey(console, scan::ret);
    if (n == 10) tapKey(console, scan::esc);
  };
  EXPECT_EQ(runScripted(sp, ""), 0);
  EXPECT_TRUE(selectionSeen);
  EXPECT_EQ(sp.printer.jobs, 0);
  EXPECT_TRUE(sp.printer.bytes.empty());
}

}  // namespace
}  // namespace kov::test
