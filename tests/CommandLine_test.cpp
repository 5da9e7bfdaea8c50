#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/ProgramEnd.h"
#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "control/CommandLine.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

const std::string kWrong = "パラメーターがちがいます．";
const std::string kStarSizeError = "-s のパラメータに誤りがあります.";
const std::string kFileError = "-f のパラメータに誤りがあります.";
const std::string kUsageTitle = "Kovanor   KOV.EXE  ver. 1.41";

struct Parsed {
  Settings settings;
  std::vector<std::string> transcript;  // UTF-8
  bool ended = false;
  int status = -1;
};

Parsed parse(const std::string& argumentsUtf8) {
  Parsed out;
  Console console;
  try {
    parseCommandLine(prepareCommandText(shiftJisBytes(argumentsUtf8)), out.settings, console);
  } catch (const ProgramEnd& end) {
    out.ended = true;
    out.status = end.status;
  }
  for (const std::string& line : console.transcript()) out.transcript.push_back(utf8FromSjis(line));
  return out;
}

struct Case {
  const char* line;
  bool d, n, r, t;
  float starSize;
  const char* dataFile;
  std::string message;  // first line written, empty for none
  bool ends;
};

const Case kCases[] = {
    {"", 0, 0, 0, 0, 0, "", "", false},
    {"     ", 0, 0, 0, 0, 0, "", "", false},
    {"-d -n -r -t", 1, 1, 1, 1, 0, "", "", false},
    {"/d /n /r /t", 1, 1, 1, 1, 0, "", "", false},
    {"-D -N -R -T", 1, 1, 1, 1, 0, "", "", false},
    {"-d,n", 1, 0, 0, 0, 0, "", "", false},
    {"-d ,n", 1, 1, 0, 0, 0, "", "", false},
    {"-d-n", 1, 0, 0, 0, 0, "", "", false},
    {"-s5-n", 0, 1, 0, 0, 5, "", "", false},
    {"-s2.5", 0, 0, 0, 0, 2.5f, "", "", false},
    {"-s1.2.3", 0, 0, 0, 0, 1.2f, "", "", false},
    {"-s.5,r", 0, 0, 1, 0, 0.5f, "", "", false},
    {"-s3.", 0, 0, 0, 0, 3, "", "", false},
    {"-s1 -s2", 0, 0, 0, 0, 12, "", "", false},
    {"-s0", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s.", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s0.0 -n", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s -n", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s5x", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-n -s-5", 0, 1, 0, 0, 0, "", kStarSizeError, true},
    {"-fsites.obs -n", 0, 1, 0, 0, 0, "SITES.OBS", "", false},
    {"-fsites.obs-n", 0, 0, 0, 0, 0, "SITES.OBS", "", false},
    {"-fdata\\kanto.obs", 0, 0, 0, 0, 0, "DATA\\KANTO.OBS", "", false},
    {"-fa -fb", 0, 0, 0, 0, 0, "AB", "", false},
    {"-f -n", 0, 0, 0, 0, 0, "", kFileError, true},
    {"-f", 0, 0, 0, 0, 0, "", kFileError, true},
    {"-x", 0, 0, 0, 0, 0, "", kWrong, false},
    {"-d -", 1, 0, 0, 0, 0, "", kWrong, false},
    {"-n -x -d", 0, 1, 0, 0, 0, "", kWrong, false},
    {", -d", 0, 0, 0, 0, 0, "", kWrong, false},
    {"-n -h", 0, 1, 0, 0, 0, "", kUsageTitle, true},
    {"-?", 0, 0, 0, 0, 0, "", kUsageTitle, true},
    {"-s0 -h", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-h -s0", 0, 0, 0, 0, 0, "", kUsageTitle, true},
    {"abc -d", 1, 0, 0, 0, 0, "", "", false},
    // Sizes whose marker cannot be erased.
    {"-s13", 0, 0, 0, 0, 13, "", "", false},
    {"-s12.99", 0, 0, 0, 0, 12.99f, "", "", false},
    {"-s13.01", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s14 -n", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s999", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s1e30", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s12345678901234567890", 0, 0, 0, 0, 0, "", kStarSizeError, true},
    {"-s1 -s4", 0, 0, 0, 0, 0, "", kStarSizeError, true},
};

TEST(CommandLine, EveryCommandLineOfTheTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("command line: ") + c.line);
    const Parsed p = parse(c.line);
    EXPECT_EQ(p.settings.monochrome, c.d);
    EXPECT_EQ(p.settings.numbersOnly, c.n);
    EXPECT_EQ(p.settings.refraction, c.r);
    EXPECT_EQ(p.settings.fixedJst, c.t);
    if (!c.ends) {
      EXPECT_EQ(p.settings.starSize, c.starSize);
      EXPECT_EQ(utf8FromSjis(p.settings.dataFile), c.dataFile);
    }
    if (c.message.empty()) {
      EXPECT_TRUE(p.transcript.empty());
    } else {
      ASSERT_FALSE(p.transcript.empty());
      EXPECT_EQ(p.transcript.front(), c.message);
      if (c.message != kUsageTitle) {
        EXPECT_EQ(p.transcript.size(), 1u);
      }
    }
    EXPECT_EQ(p.ended, c.ends);
    if (c.ends) {
      // The usage screen is a normal end; a bad value is not.
      EXPECT_EQ(p.status, c.message == kUsageTitle ? 0 : 2);
    }
  }
}

TEST(CommandLine, StarSizeTooLargeForASingleIsABadValue) {
  const Parsed p = parse("-s" + std::string(60, '9') + " -n");
  EXPECT_TRUE(p.ended);
  EXPECT_EQ(p.status, 2);
  EXPECT_EQ(p.transcript, std::vector<std::string>{kStarSizeError});
  // So small that it is 0 as a single: the value 0 is an error.
  const Parsed tiny = parse("-s0." + std::string(60, '0') + "1");
  EXPECT_TRUE(tiny.ended);
  EXPECT_EQ(tiny.transcript, std::vector<std::string>{kStarSizeError});
}

TEST(CommandLine, StarSizeIsTheDecimalValueRoundedOnceToSingle) {
  EXPECT_EQ(parse("-s0.1").settings.starSize, 0.1f);
  EXPECT_EQ(parse("-s0.30000001").settings.starSize, 0.3f);
  EXPECT_EQ(parse("-s007.25").settings.starSize, 7.25f);
}

TEST(CommandLine, PreparedTextIsTrimmedInFrontCutAndUpperCased) {
  struct {
    std::string tail, prepared;
  } cases[] = {
      {"   -d -n  ", "-D -N  "},
      {"-d\r-n", "-D"},
      {std::string("-s2\0-n", 6), "-S2"},
      {"  \r-d", ""},
      {"", ""},
      {"-fabc.obs", "-FABC.OBS"},
  };
  for (const auto& c : cases) EXPECT_EQ(prepareCommandText(c.tail), c.prepared) << c.tail;
}

TEST(CommandLine, SecondByteOfADoubleByteCharacterIsNotUpperCased) {
  // ヂ is 0x83 0x61 in Shift-JIS: its second byte is the code of "a".
  const std::string name = shiftJisBytes("ヂ");
  ASSERT_EQ(name, "\x83\x61");
  EXPECT_EQ(prepareCommandText("-f" + name + "a.obs"), "-F\x83\x61" "A.OBS");
  // A half-width katakana is one byte: the letter after it is upper-cased.
  EXPECT_EQ(prepareCommandText(shiftJisBytes("ｱb")), shiftJisBytes("ｱB"));
  const Parsed p = parse("-fヂa.obs");
  EXPECT_EQ(p.settings.dataFile, "\x83\x61" "A.OBS");
}

TEST(CommandLine, UsageScreenClearsTheScreenAndEndsWithItsElevenLines) {
  Console console;
  console.writeLine("earlier output");
  console.setCursor(20, 40);
  console.writeText("left over");
  int status = -1;
  try {
    showUsage(console);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected = {
      "Kovanor   KOV.EXE  ver. 1.41",
      "",
      "Option Switch List",
      "-d  モノクロ画面で起動する.",
      "-n  数値表示のみで、パターングラフィックを行わない.",
      "-r  大気差補正を行う.",
      "-t  タイムゾーンデータを使用せず,内部クロックは日本時間",
      "-h  この画面を表示して終了する.",
      "-?             〃",
      "-s数値    北極星のサイズを設定する.",
      "-fﾌｧｲﾙ名  読み込むデータファイルを指定する.",
  };
  std::vector<std::string> transcript;
  for (const std::string& line : console.transcript()) transcript.push_back(utf8FromSjis(line));
  EXPECT_EQ(transcript, expected);
  const std::vector<std::string> rows = textRows(console);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i].substr(0, expected[i].size()), expected[i]);
  EXPECT_EQ(rows[19], std::string(80, ' '));
  EXPECT_EQ(console.text().cursorRow, 12);
  EXPECT_EQ(console.text().cursorColumn, 1);
}

TEST(CommandLine, MessagesOfTheWholeProgramStayInTheTranscript) {
  {
    ScriptedPlatform sp;
    EXPECT_EQ(runScripted(sp, "-n -s5x"), 2);
    EXPECT_EQ(sp.console.transcript(), std::vector<std::string>{shiftJisBytes(kStarSizeError)});
    EXPECT_FALSE(sp.console.screenOpen());  // ended before the screen was set up
  }
  {
    ScriptedPlatform sp;
    EXPECT_EQ(runScripted(sp, "-h"), 0);
    ASSERT_EQ(sp.console.transcript().size(), 11u);
    EXPECT_EQ(sp.console.transcript().front(), shiftJisBytes(kUsageTitle));
  }
  {
    // A wrong option stops the reading only: start-up goes on with what was read.
    ScriptedPlatform sp;
    sp.clock.setZone(kJst, 2016, 6, 1, 12, 0, 0);
    sp.frontEnd.refreshLimit = 3;
    EXPECT_EQ(runScripted(sp, "-n -x"), -1);
    EXPECT_TRUE(sp.console.screenOpen());
  }
}

}  // namespace
}  // namespace kov::test
