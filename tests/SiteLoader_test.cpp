/*
 * Checks how observing sites are read from text, from single records up to the search for a file.
 * The first tests call the parsers directly: one for the list form, where a site is ten separate
 * items, and one for the line form, where a site is one line in free or fixed columns. The fixture
 * tests then run the whole loader against scripted files and look at the table, the names opened,
 * the progress text on the screen and the notes kept for the end. Sites from a file start at index
 * 1 of the table, and index 0 holds the built-in site when no file serves. The last tests load the
 * example data from disk.
 */
#include "sites/SiteLoader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "machine/ShiftJis.h"
#include "host/posix/PosixFileSystem.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

// Whole hours as a number, other offsets as [-]h:mm.
std::string utOffsetSummary(std::int32_t minutes) {
  if (minutes % 60 == 0) return std::to_string(minutes / 60);
  const std::int32_t m = minutes < 0 ? -minutes : minutes;
  // The sign is written apart because the whole hours of a short offset are 0 and would lose it:
  // -30 gives "-0:30". Minutes below ten get a leading zero, and 318 gives "5:18".
  return (minutes < 0 ? "-" : "") + std::to_string(m / 60) + ":" + (m % 60 < 10 ? "0" : "") + std::to_string(m % 60);
}

// The position and numbers of a record in one comparable line.
std::string summary(const SiteRecord& r) {
  // The name and the zone name are left out, so a test that cares about them compares them
  // separately.
  return r.lonLetter + " " + std::to_string(r.lonDeg) + " " + std::to_string(r.lonMin) + " " +
         std::to_string(r.lonSec) + " " + r.latLetter + " " + std::to_string(r.latDeg) + " " +
         std::to_string(r.latMin) + " " + std::to_string(r.latSec) + " " + std::to_string(r.elevation) + " " +
         utOffsetSummary(r.utOffsetMinutes);
}

std::string padded(std::string s, std::size_t n) {
  // resize also cuts a string that is too long, and it counts bytes, not characters.
  s.resize(n, ' ');
  return s;
}

// Ten items have nine separator runs between them, which is how the list form is told from the
// line form. The count must match exactly: one blank at the end of the line makes a tenth run and
// turns the answer round.
TEST(ClassifySiteFile, NineSeparatorRunsMeanTheListForm) {
  struct Case {
    const char* line;
    SiteForm form;
  } cases[] = {
      {"Hilltop,E,135,30,0,N,34,45,0,120", SiteForm::list},
      {"Hilltop,E,135,30,0,N,34,45,0,120 ", SiteForm::line},  // a tenth run
      {"Hilltop,E,135,30,0,N,34,45,0", SiteForm::line},
      {"Hill, ,E,\t135 ,30,0,N,34,45,0,120", SiteForm::list},  // mixed runs count once
      {",E,135,30,0,N,34,45,0,120", SiteForm::list},          // a run at the first byte counts
      {"", SiteForm::line},
      {"Hilltop,135.5E,34.75N,120,+09.00", SiteForm::line},
  };
  for (const Case& c : cases) EXPECT_EQ(classifySiteFile(c.line), c.form) << '"' << c.line << '"';
}

TEST(ParseSiteLine, FreeAndFixedColumnLines) {
  // The name column takes 40 bytes and the rest 29. A length of exactly 69 selects the fixed
  // columns, so the size is checked before the cases build on it.
  const std::string fixedHilltop = padded("Hilltop Station", 40) + " 135.500E 34.750N  120 +09.00";
  ASSERT_EQ(fixedHilltop.size(), 69u);
  // The summaries follow from the order name, longitude, latitude, elevation, UT offset. In the
  // 68-byte line "Station" becomes the longitude, giving letter n and 0 degrees, 135.500E the
  // latitude, 34.750N the elevation 35, and 120 the offset in hours. Seconds are cut, not rounded:
  // 140.258 leaves 15.48 minutes and then 28.8 seconds, shown as 28. A fixed-column name keeps its
  // trailing blanks up to 30 bytes, where a free one ends at the separator.
  struct Case {
    std::string line, name, summary;
  } cases[] = {
      {"Hilltop,135.5E,34.75N,120,+09.00", "Hilltop", "E 135 30 0 N 34 45 0 120 9"},
      {fixedHilltop, "Hilltop Station               ", "E 135 30 0 N 34 45 0 120 9"},
      // 68 and 70 bytes: free lines, the name column is split like the rest.
      {fixedHilltop.substr(0, 39) + fixedHilltop.substr(40), "Hilltop", "n 0 0 0 E 135 30 0 35 120"},
      {" " + fixedHilltop, "", "p 0 0 0 n 0 0 0 136 34:45"},
      // 69 bytes with a short name and a comma: still the fixed columns.
      {padded("A,1E,2N", 40) + padded(" 10.5W 20.25S 7 -5", 29), "A,1E,2N                       ",
       "W 10 30 0 S 20 15 0 7 -5"},
      {"Hilltop,E,135,30,0,N,34,45,0,120 ", "Hilltop", "E 0 0 0 5 13 0 0 30 0"},
      {",Hill,135.5E,34.75N", "", "l 0 0 0 E 135 30 0 35 0"},  // a leading separator: empty name
      {"A,135.5,34.75N", "A", "5 135 0 0 N 34 45 0 0 0"},         // no letter: the last digit is taken
      {"A,139.7E,35.0N", "A", "E 139 41 59 N 35 0 0 0 0"},        // 139.7 in single precision
      {"A\t ,, 140.258E\t37.720N", "A", "E 140 15 28 N 37 43 12 0 0"},
      {"A,1E,2N,8.5,+05.30", "A", "E 1 0 0 N 2 0 0 8 5:18"},  // elevation: halves to even
      {"A,1E,2N,9.5,-2.5", "A", "E 1 0 0 N 2 0 0 10 -2:30"},
      {"A,1E,2N,-32768,32767", "A", "E 1 0 0 N 2 0 0 -32768 32767"},
      {"A,1E,2N,3,4,6,7,8,9,10,11,12,13", "A", "E 1 0 0 N 2 0 0 3 4"},  // fields past the fifth ignored
      {"A,E,N", "A", "E 0 0 0 N 0 0 0 0 0"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234,1E,2N", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "E 1 0 0 N 2 0 0 0 0"},
  };
  for (const Case& c : cases) {
    SiteRecord r;
    ASSERT_TRUE(parseSiteLine(c.line, r)) << c.line;
    EXPECT_EQ(r.name, c.name) << c.line;
    EXPECT_EQ(summary(r), c.summary) << c.line;
  }
}

TEST(ParseSiteLine, NamesAreCutAtThirtyBytesEvenInsideACharacter) {
  SiteRecord r;
  // One byte for x and two for each of the 15 kana make 31, so the cut at 30 leaves the first byte
  // of the last character behind. Without the x the 15 kana fit exactly.
  ASSERT_TRUE(parseSiteLine(sj("xあいうえおかきくけこさしすせそ,1E,2N"), r));
  EXPECT_EQ(r.name, sj("xあいうえおかきくけこさしすせ") + "\x82");
  ASSERT_TRUE(parseSiteLine(sj("あいうえおかきくけこさしすせそ,1E,2N"), r));
  EXPECT_EQ(r.name, sj("あいうえおかきくけこさしすせそ"));
}

// Decimal hours are rounded to the nearest minute: 5.0083 x 60 = 300.498 gives 300, and 5.0084 x
// 60 = 300.504 gives 301. So "+05.30" is 318 minutes, while "+05:30" is 330.
TEST(ParseSiteLine, UtOffsetsInHoursOrHoursAndMinutes) {
  struct {
    const char* field;
    std::int32_t minutes;
  } cases[] = {
      {"+09.00", 540},  {"+09", 540},       {"-05.00", -300},  {"0", 0},          {"+05.50", 330},
      {"+05:30", 330},  {"+05.75", 345},    {"+05:45", 345},   {"-03.50", -210},  {"-03:30", -210},
      {"+09.50", 570},  {"+12.75", 765},    {"-00:30", -30},   {"+05.30", 318},   {"5.0083", 300},
      {"5.0084", 301},  {"+05:7", 300},  // not hh:mm: read as hours, as before
  };
  for (const auto& c : cases) {
    SiteRecord r;
    ASSERT_TRUE(parseSiteLine(std::string("A,1E,2N,0,") + c.field, r)) << c.field;
    EXPECT_EQ(r.utOffsetMinutes, c.minutes) << c.field;
  }
}

TEST(ParseSiteLine, LinesThatCannotGiveASite) {
  // The lines fail for one of three reasons: no latitude is reached, the elevation or offset does
  // not fit a signed 16-bit number (32768 is one too many), or the degrees are too large.
  const char* lines[] = {
      "", "   ", "\t,", "Hilltop", "Hilltop,135.5E", ",,135.5E",
      "A,1E,2N,32768", "A,1E,2N,0,-32769", "A,1E,2N,1e10", "A,1E,2N,0,99999",
      // degrees that no 16-bit field holds
      "A,40000E,2N", "A,1E,-1e39N", "A,1e999E,2N",
  };
  for (const char* line : lines) {
    SiteRecord r;
    // A line that is refused must leave the caller's record as it was.
    r.name = "kept";
    EXPECT_FALSE(parseSiteLine(line, r)) << '"' << line << '"';
    EXPECT_EQ(r.name, "kept");
  }
  // A fixed-column line whose position columns are blank.
  SiteRecord r;
  // The text is 32 bytes long and would parse as a free line. Filled up to 69 it is read by
  // columns, and everything it says lies within the 40 of the name.
  EXPECT_FALSE(parseSiteLine(padded("Hilltop,135.5E,34.75N,120,+09.00", 69), r));
}

TEST(UseDefaultSite, TakesTheBuiltInLine) {
  auto table = std::make_unique<SiteTable>();
  // Leftovers of an earlier load are planted so that the test sees them cleared.
  table->count = 5;
  table->sites[3].name = "left over";
  useDefaultSite(*table);
  const SiteRecord& d = table->sites[0];
  EXPECT_EQ(d.name, sj("福島の裏磐梯の浄土平の東端です"));
  EXPECT_EQ(d.name.size(), 30u);
  EXPECT_EQ(summary(d), "E 140 15 28 N 37 43 12 1580 9");
  // The count is 0 although a site is present, because it covers the sites from index 1 on and the
  // built-in one sits at index 0.
  EXPECT_EQ(table->count, 0);
  EXPECT_EQ(table->usingDefault, 1.0f);
  EXPECT_EQ(table->sites[3].name, "");
  EXPECT_EQ(defaultSiteText().size(), 89u + 7u);
}

// This form has no UT offset, so it comes from the longitude at 15 degrees an hour, rounded to
// whole hours with halves away from zero: 7°24' is 0.493 and gives 0, 7°30' is 0.5 and gives 1, or
// -1 for W or w. Other letters count as east. The number items round halves to even instead, so
// 2.5 gives 2 and 3.5 gives 4.
TEST(ReadSiteItems, TenItemsWithTheUtOffsetFromTheLongitude) {
  struct Case {
    const char* items;
    const char* name;
    const char* summary;
  } cases[] = {
      {"Hilltop,E,135,30,0,N,34,45,0,120", "Hilltop", "E 135 30 0 N 34 45 0 120 9"},
      {"A,E,7,24,0,N,0,0,0,0", "A", "E 7 24 0 N 0 0 0 0 0"},
      {"A,E,7,30,0,N,0,0,0,0", "A", "E 7 30 0 N 0 0 0 0 1"},
      {"A,E,172,30,0,S,43,59,8,0", "A", "E 172 30 0 S 43 59 8 0 12"},
      {"A,W,74,0,0,N,40,42,46,10", "A", "W 74 0 0 N 40 42 46 10 -5"},
      {"A,w,7,30,0,N,0,0,0,0", "A", "w 7 30 0 N 0 0 0 0 -1"},
      {"A,West,7,30,0,N,0,0,0,0", "A", "West 7 30 0 N 0 0 0 0 1"},  // not W: east
      {"A,E,135,75,0,N,0,0,0,0", "A", "E 135 75 0 N 0 0 0 0 9"},     // not normalised
      {"\"Mauna Kea, Hawaii\", W, 155 , 28, 5 ,N,19,49,15,4205", "Mauna Kea, Hawaii",
       "W 155 28 5 N 19 49 15 4205 -10"},
      {"A, W ,155,28,5,N,0,0,0,0", "A", "W  155 28 5 N 0 0 0 0 10"},  // "W " is not W
      {"  Hill top ,E,x,2.5,3.5,N,-32768,32767,0,1.5e3", "Hill top ", "E 0 2 4 N -32768 32767 0 1500 0"},
      {"A,E\r\n1,2\r\n3,N,4,5,6,7", "A", "E 1 2 3 N 4 5 6 7 0"},  // line ends separate items too
  };
  for (const Case& c : cases) {
    TextFile f(c.items);
    SiteRecord r;
    ASSERT_TRUE(readSiteItems(f, r)) << c.items;
    EXPECT_EQ(r.name, c.name) << c.items;
    EXPECT_EQ(summary(r), c.summary) << c.items;
  }
}

TEST(ReadSiteItems, SitesCutShortOrOutOfRangeFail) {
  // A comma after the ninth item does not make an empty tenth one, so that site is still cut
  // short.
  const char* inputs[] = {
      "A,E,135,30,0,N,34,45,0",  "A,E,135,30", "A", "\r\n", "A,E,135,30,0,N,34,45,0,",
      "A,E,32768,0,0,N,0,0,0,0", "A,E,0,0,0,N,0,0,0,-32769", "A,E,1e30,0,0,N,0,0,0,0",
  };
  for (const char* in : inputs) {
    TextFile f(in);
    SiteRecord r;
    EXPECT_FALSE(readSiteItems(f, r)) << '"' << in << '"';
  }
}

TEST(ReadSiteItems, NamesAreCutToThirtyBytes) {
  TextFile f("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,E,1,0,0,N,2,0,0,3");
  SiteRecord r;
  ASSERT_TRUE(readSiteItems(f, r));
  EXPECT_EQ(r.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
}

// Position 0 counts as the first block already, and 128 still belongs to it, while 129 starts the
// second. 10240 bytes are 80 blocks but the divisor is 81, so even the end of the file leaves 100
// - 8000/81, about 1.2. A file shorter than one block gives 0 from the start.
TEST(RemainingPercent, BlocksOf128BytesAgainstTheLength) {
  EXPECT_EQ(remainingPercent(0, 100), 0.0f);  // shorter than a block
  EXPECT_EQ(remainingPercent(50, 127), 0.0f);
  EXPECT_EQ(remainingPercent(0, 10240), 100.0f - 100.0f / 81.0f);
  EXPECT_EQ(remainingPercent(128, 10240), 100.0f - 100.0f / 81.0f);
  EXPECT_EQ(remainingPercent(129, 10240), 100.0f - 200.0f / 81.0f);
  EXPECT_EQ(remainingPercent(10240, 10240), 100.0f - 8000.0f / 81.0f);
}

// Runs the loader on scripted files, environment and console. The console's text and notes, the
// list of opened names and the table all carry over from one load to the next within a test, so a
// test that loads twice clears what it wants to check afresh.
class LoadSites : public ::testing::Test {
 protected:
  // An empty name means that no file was asked for, and the loader goes through its own list of
  // names.
  void load(const std::string& dataFile = "") {
    Settings settings;
    settings.dataFile = dataFile;
    loadSiteTable(*table, settings, sp.console, sp.files, sp.environment);
  }
  bool progressShown() const { return textAt(sp.console, 21, 25, 24) == "観測地点データ読み込み中"; }
  std::string progressLine() const { return textAt(sp.console, 23, 30, 16); }
  // The built-in site must be alone in the table: a name left at a higher index would be a site of
  // an earlier or abandoned load.
  void expectDefault() {
    EXPECT_EQ(table->usingDefault, 1.0f);
    EXPECT_EQ(table->count, 0);
    EXPECT_EQ(table->sites[0].name, sj("福島の裏磐梯の浄土平の東端です"));
    for (std::size_t i = 1; i < table->sites.size(); ++i) ASSERT_EQ(table->sites[i].name, "") << i;
  }
  ScriptedPlatform sp;
  std::unique_ptr<SiteTable> table = std::make_unique<SiteTable>();
};

// The two constants describe the same place and give the same summary when read in their own form.
// Read as a line, the list text gives "E 0 0 0 5 13 0 0 30 0" instead: E alone is longitude 0, 135
// becomes 13 degrees with the letter 5, 30 the elevation and 0 the offset. The tests below use
// that summary to tell which form the loader chose.
const char* const kHilltopList = "Hilltop,E,135,30,0,N,34,45,0,120\r\n";
const char* const kHilltopLine = "Hilltop,135.5E,34.75N,120,+09.00\r\n";

TEST_F(LoadSites, NoFileAtAllTakesTheDefaultSiteWithoutMessages) {
  load();
  expectDefault();
  EXPECT_FALSE(progressShown());
  // The names are tried in this order, and the built-in site is used only after the last one is
  // missing.
  EXPECT_EQ(sp.files.opened, (std::vector<std::string>{"lg.dat", "japan.obs", "world.obs"}));
}

TEST_F(LoadSites, LgDatInTheListFormWithProgress) {
  sp.files.add("LG.DAT", std::string(kHilltopList) + "\"Far, away\",W,74,0,0,S,1,2,3,4\r\n");
  load();
  EXPECT_EQ(table->usingDefault, 0.0f);
  EXPECT_EQ(table->count, 2);
  EXPECT_EQ(table->pageRows, 2);
  EXPECT_EQ(summary(table->sites[1]), "E 135 30 0 N 34 45 0 120 9");
  EXPECT_EQ(table->sites[2].name, "Far, away");
  // 74 degrees west is 4.93 hours, rounded to 5.
  EXPECT_EQ(table->sites[2].utOffsetMinutes, -5 * 60);
  EXPECT_EQ(table->sites[0].name, "");
  EXPECT_TRUE(progressShown());
  // Both lines together are shorter than one 128-byte block, so the remainder shows as 0 from the
  // first site on.
  EXPECT_EQ(progressLine(), "残り   0 % です.");
  // A file that is found is opened a second time, so the expected list has its name twice.
  EXPECT_EQ(sp.files.opened, (std::vector<std::string>{"lg.dat", "lg.dat"}));
}

TEST_F(LoadSites, ABlankAfterTheFirstLineOfLgDatMakesItALineFormFile) {
  sp.files.add("lg.dat", "Hilltop,E,135,30,0,N,34,45,0,120 \r\n");
  load();
  EXPECT_EQ(table->count, 1);
  EXPECT_EQ(summary(table->sites[1]), "E 0 0 0 5 13 0 0 30 0");
}

TEST_F(LoadSites, JapanObsAndWorldObsAreAlwaysLineForm) {
  sp.files.add("japan.obs", kHilltopList);
  sp.files.add("world.obs", kHilltopLine);
  load();
  EXPECT_EQ(summary(table->sites[1]), "E 0 0 0 5 13 0 0 30 0");
  // The search stops at the first file that exists, so world.obs is not opened while japan.obs is
  // there.
  EXPECT_EQ(sp.files.opened, (std::vector<std::string>{"lg.dat", "japan.obs", "japan.obs"}));

  sp.files.files.erase("japan.obs");
  sp.files.opened.clear();
  load();
  EXPECT_EQ(table->count, 1);
  EXPECT_EQ(summary(table->sites[1]), "E 135 30 0 N 34 45 0 120 9");
  EXPECT_EQ(sp.files.opened, (std::vector<std::string>{"lg.dat", "japan.obs", "world.obs", "world.obs"}));
}

TEST_F(LoadSites, TheKovDirectoryPrefixesEveryName) {
  sp.environment.values["KOV"] = "D:\\SKY";
  load();
  EXPECT_EQ(sp.files.opened,
            (std::vector<std::string>{"D:\\SKY\\lg.dat", "D:\\SKY\\japan.obs", "D:\\SKY\\world.obs"}));
  sp.files.opened.clear();
  sp.files.add("D:\\SKY\\SITES.OBS", kHilltopLine);
  load("SITES.OBS");
  EXPECT_EQ(table->count, 1);
  // A named file in the line form is opened just once, and the names of the usual search are not
  // tried.
  EXPECT_EQ(sp.files.opened, (std::vector<std::string>{"D:\\SKY\\SITES.OBS"}));

  // An empty KOV counts as no directory at all, and no backslash is put before the name.
  sp.environment.values["KOV"] = "";
  sp.files.opened.clear();
  load();
  EXPECT_EQ(sp.files.opened.front(), "lg.dat");
}

TEST_F(LoadSites, ANamedFileIsClassifiedOnlyWhenItsNameEndsInLgDat) {
  const std::string list = std::string(kHilltopList) + "B,E,1,0,0,N,2,0,0,3\r\n";
  // Only the end of the name is compared, so MYLG.DAT qualifies. The six letters must be all
  // capitals or all small: Lg.Dat in the second loop is read as lines.
  for (const char* name : {"LG.DAT", "MYLG.DAT", "lg.dat", "SKY\\LG.DAT"}) {
    sp.files.files.clear();
    sp.files.add(name, list);
    load(name);
    EXPECT_EQ(table->count, 2) << name;
    EXPECT_EQ(summary(table->sites[1]), "E 135 30 0 N 34 45 0 120 9") << name;
  }
  for (const char* name : {"SITES.DAT", "LG.DA", "Lg.Dat"}) {
    sp.files.files.clear();
    sp.files.add(name, list);
    load(name);
    EXPECT_EQ(summary(table->sites[1]), "E 0 0 0 5 13 0 0 30 0") << name;
  }
}

TEST_F(LoadSites, AMissingNamedFileTakesTheDefaultSiteAndSaysSo) {
  sp.files.add("japan.obs", kHilltopLine);  // never tried for a named file
  load("NONE.OBS");
  expectDefault();
  EXPECT_TRUE(progressShown());  // the line form opens the file only after the messages
  EXPECT_EQ(sp.files.opened, (std::vector<std::string>{"NONE.OBS"}));
  // The progress messages stay up a moment; the reason waits for the end.
  EXPECT_EQ(sp.frontEnd.holds, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)}));
  EXPECT_EQ(sp.console.endNotes(),
            (std::vector<std::string>{"NONE.OBS: cannot be opened; the built-in default site is used"}));

  // The progress text of the load before is still on the screen and would hide whether this one
  // shows any.
  sp.console.clearScreen();
  // This name ends in LG.DAT, so the file is needed to tell its form before the messages appear,
  // and its absence ends the load without them.
  load("NONELG.DAT");
  expectDefault();
  EXPECT_FALSE(progressShown());
  // Notes add up over loads on the same console, so the new one is the second.
  ASSERT_EQ(sp.console.endNotes().size(), 2u);
  EXPECT_EQ(sp.console.endNotes()[1], "NONELG.DAT: cannot be opened; the built-in default site is used");

  // No note where no file was asked for and none was found.
  Console quiet;
  sp.files.files.clear();
  loadSiteTable(*table, Settings{}, quiet, sp.files, sp.environment);
  EXPECT_TRUE(quiet.endNotes().empty());
}

// Files read as streams: each name gives lines without end, or bytes that then fail.
class StreamFiles : public FileSystem {
 public:
  struct Spec {
    std::string bytes;
    bool endless = false;
  };
  // Hands out the bytes of one file piece by piece. It has no regular end: a file that is not
  // endless fails with -1 once its bytes are used up, which is how the tests get a read error at a
  // chosen place.
  struct Source : ByteSource {
    explicit Source(Spec s) : spec(std::move(s)) {}
    Spec spec;
    std::size_t pos = 0;
    long read(char* buffer, std::size_t size) override {
      // Going back to the start has to come before the test for the end, or an endless file would
      // fail after its first round.
      if (spec.endless && pos == spec.bytes.size()) pos = 0;
      if (pos == spec.bytes.size()) return -1;  // an input/output error
      const std::size_t n = std::min(size, spec.bytes.size() - pos);
      spec.bytes.copy(buffer, n, pos);
      pos += n;
      return static_cast<long>(n);
    }
  };
  // Names are looked up exactly as spelled, so a test must use the small letters the loader asks
  // for. A null result means there is no such file.
  std::unique_ptr<TextFile> open(const std::string& dosName) override {
    const auto it = files.find(dosName);
    if (it == files.end()) return nullptr;
    // Every opening gets its own source, starting at the first byte, because the loader may open a
    // name twice. The shift needs the 64-bit type, as an int cannot be shifted by 40.
    return std::make_unique<TextFile>(std::make_unique<Source>(it->second), std::int64_t{1} << 40);
  }
  std::map<std::string, Spec> files;
};

TEST_F(LoadSites, AStreamIsReadUpToThe300thSiteAndAReadFailureEndsTheUseOfFiles) {
  StreamFiles streams;
  // Without the limit on sites this load would not return.
  streams.files["japan.obs"] = {.bytes = kHilltopLine, .endless = true};
  loadSiteTable(*table, Settings{}, sp.console, streams, sp.environment);
  EXPECT_EQ(table->usingDefault, 0.0f);
  EXPECT_EQ(table->count, kSiteLimit);
  EXPECT_TRUE(sp.console.endNotes().empty());

  // A failure in the middle of the sites, in the first line of lg.dat, or at the very start.
  for (const char* name : {"japan.obs", "lg.dat"})
    for (const std::string& bytes : {std::string(kHilltopLine) + "B,1E,2N,0,+0\r\nC,3E", std::string("A,1E")}) {
      SCOPED_TRACE(std::string(name) + " " + bytes);
      StreamFiles failing;
      failing.files[name] = {.bytes = bytes};
      // A new console for every round keeps the count of notes at one.
      Console console;
      loadSiteTable(*table, Settings{}, console, failing, sp.environment);
      // The first input holds two complete sites before the failure, and they are dropped too. The
      // table still holds the sites of the endless file when the loop starts, so this also shows
      // that they are cleared.
      expectDefault();
      ASSERT_EQ(console.endNotes().size(), 1u);
      EXPECT_EQ(console.endNotes()[0], std::string(name) + ": cannot be read to the end; the built-in default site is used");
    }
}

TEST_F(LoadSites, AnEmptyLgDatGivesTheDefaultSite) {
  // Byte 1A ends a DOS text file, so the site after it does not count. The literal is split
  // because the A that follows is a hexadecimal digit and would be taken into the escape.
  for (const std::string& lg : {std::string(), std::string("\x1A" "A,1E,2N\r\n")}) {
    sp.files.files.clear();
    sp.files.opened.clear();
    sp.console.clearScreen();
    sp.files.add("lg.dat", lg);
    sp.files.add("world.obs", kHilltopLine);
    load();
    expectDefault();
    EXPECT_FALSE(progressShown());
    // An empty lg.dat still ends the search: the built-in site is used although world.obs holds a
    // good one.
    for (const std::string& name : sp.files.opened) EXPECT_NE(name, "world.obs");
  }
}

// A line that cannot be a site is named by its line and left out, in either form; the
// good lines around it serve; blank lines are passed over without a word.
TEST_F(LoadSites, ABadLineIsNamedAndLeftOutAndTheOthersServe) {
  // The loader is stricter than parseSiteLine, which accepts a line that ends after the latitude
  // and fills in zeros. Here the same line is left out with a note.
  const std::string list = kHilltopList, line = kHilltopLine;
  struct Case {
    const char* what;
    std::string lg, japan;
    const char* note;  // empty: none
  } cases[] = {
      {"list site cut short", list + "B,E,1,2,3,N\r\n", "", "lg.dat:2: the file ends before the site's ten items"},
      {"list item outside 16 bits", "B,E,1,2,3,N,4,5,6,40000\r\n" + list, "", "lg.dat:1: a number is outside"},
      {"list letters", list + "B,X,1,2,3,N,4,5,6,7\r\n" + list, "", "lg.dat:2: the longitude has no E or W"},
      {"blank lines after the last list site", list + "\r\n\r\n", "", ""},
      {"blank line-form lines", "", line + "\r\n  \r\n" + line, ""},
      {"a name alone", "", line + "C\r\n" + line, "japan.obs:2: the line ends after the name: the longitude, latitude, "
                                                   "elevation and UT offset are missing"},
      {"no latitude", "", line + "B,1E\r\n" + line, "japan.obs:2: the line ends after the longitude"},
      {"no elevation", "", "A,10E,20N\r\n" + line, "japan.obs:1: the line ends after the latitude: the elevation "
                                                    "and UT offset are missing"},
      {"no UT offset", "", line + "A,10E,20N,100\r\n", "japan.obs:2: the line ends after the elevation: the UT offset is missing"},
      {"elevation outside 16 bits", "", "Osaka,135.5E,34.7N,99999,+09.00\r\n" + line, "japan.obs:1: the elevation '99999'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sp.files.files.clear();
    // Notes stay on the console between loads, so they are cleared for each case to count its own.
    sp.console.clearEndNotes();
    if (!c.lg.empty()) sp.files.add("lg.dat", c.lg);
    if (!c.japan.empty()) sp.files.add("japan.obs", c.japan);
    load();
    EXPECT_EQ(table->usingDefault, 0.0f);
    ASSERT_GE(table->count, 1);
    EXPECT_EQ(table->sites[1].name, "Hilltop");
    // The last site must also be the good one. With two good lines this shows that nothing of the
    // bad line took a place between or after them.
    EXPECT_EQ(summary(table->sites[static_cast<std::size_t>(table->count)]), summary(table->sites[1]));
    if (*c.note == '\0') {
      EXPECT_TRUE(sp.console.endNotes().empty());
      continue;
    }
    ASSERT_EQ(sp.console.endNotes().size(), 1u);
    // rfind from position 0 can only match at the start, so the rest of the message is free to
    // differ.
    EXPECT_EQ(sp.console.endNotes()[0].rfind(c.note, 0), 0u) << sp.console.endNotes()[0];
  }
  // A value of megabytes is quoted by its start and its length.
  sp.files.files.clear();
  sp.console.clearEndNotes();
  // 20 << 20 is 20 x 1048576 = 20971520, the length quoted in the note.
  sp.files.add("japan.obs", line + "A,1E,2N," + std::string(20 << 20, '9') + ",+9\r\n");
  load();
  EXPECT_EQ(table->count, 1);
  ASSERT_EQ(sp.console.endNotes().size(), 1u);
  EXPECT_EQ(sp.console.endNotes()[0], "japan.obs:2: the elevation '" + std::string(40, '9') +
                                          "... (20971520 bytes)' is outside -500 to 9000 m; the line is not used");
}

// Unlike an empty lg.dat, an empty japan.obs is accepted as it stands: the table has no sites, and
// the built-in one does not step in.
TEST_F(LoadSites, AFileWithoutSitesGivesAnEmptyTable) {
  for (const std::string& bytes : {std::string(), std::string("\x1A"), std::string("\x1A" "A,1E,2N\r\n")}) {
    sp.files.files.clear();
    sp.files.add("japan.obs", bytes);
    load();
    EXPECT_EQ(table->usingDefault, 0.0f);
    EXPECT_EQ(table->count, 0);
    EXPECT_EQ(table->pageRows, 0);
    EXPECT_EQ(table->sites[0].name, "");
  }
}

TEST_F(LoadSites, The300thSiteEndsReading) {
  std::string bytes;
  for (int i = 1; i <= 300; ++i) bytes += "S" + std::to_string(i) + ",1E,2N,3,+9\r\n";
  bytes += "\r\n";  // never read
  sp.files.add("world.obs", bytes);
  load();
  EXPECT_EQ(table->usingDefault, 0.0f);
  EXPECT_EQ(table->count, 300);
  // A page takes at most 20 rows, so a full table shows 20 and the two-site table above showed 2.
  EXPECT_EQ(table->pageRows, 20);
  // Index 300 must be valid, so the table needs at least 301 places, counting the one at index 0.
  EXPECT_EQ(table->sites[300].name, "S300");
  EXPECT_EQ(table->sites[300].utOffsetMinutes, 9 * 60);
}

TEST_F(LoadSites, ProgressShowsTheRemainderBeforeEachSite) {
  // One site in a 10240-byte file: the first value, 100 - 100/81, shows as 99.
  sp.files.add("world.obs", padded("A,1E,2N,0,+0", 10238) + "\r\n");
  load();
  EXPECT_EQ(table->count, 1);
  EXPECT_EQ(progressLine(), "残り  99 % です.");

  // 80 sites of 128 bytes: the last value is that of the start of the 80th site.
  std::string bytes;
  // The 80th site starts at byte 79 x 128 = 10112, which is block 79, so the last value is 100 -
  // 7900/81 = 2.47, shown as 2.
  for (int i = 0; i < 80; ++i) bytes += padded("A,1E,2N,0,+0", 126) + "\r\n";
  sp.files.add("world.obs", bytes);
  load();
  EXPECT_EQ(table->count, 80);
  EXPECT_EQ(progressLine(), "残り   2 % です.");
}

TEST_F(LoadSites, BadBytesNeverBreakTheLoader) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(1992);
  std::string garbage(20000, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  std::string invalidSjis;
  for (int i = 0; i < 50; ++i) invalidSjis += "\x81\xFF\x82,\xFD\x80" "1E,2N\x9F\r\n";
  std::string commas(3 << 20, ',');
  const std::string bigLine(10 << 20, 'x');
  // The inputs mix random bytes, broken double-byte characters, very long lines, an unclosed
  // quote, numbers beyond the range of a double, lines on both sides of the 69-byte width, bare
  // carriage returns and NULs. No particular sites are expected, only a table that stays
  // consistent.
  const std::string inputs[] = {
      garbage,
      invalidSjis,
      bigLine + "\r\n",
      commas + "\r\n",
      std::string(kHilltopList) + "\"unterminated, E,1,2,3,N,4,5,6,7\r\n",
      std::string("A,1E,2N,1e309,1e-400\r\n"),
      std::string(68, 'A') + "\r\n" + std::string(69, 'B') + "\r\n" + std::string(70, 'C') + "\r\n",
      std::string(1000, '\r'),
      std::string("\0\0\0,1E,2N\r\n", 12),
  };
  for (const std::string& bytes : inputs) {
    for (const char* name : {"lg.dat", "japan.obs"}) {
      sp.files.files.clear();
      sp.files.add(name, bytes);
      load();
      // These rules hold whatever was read: the count stays within the table, the built-in site
      // goes with a count of 0, and the page rows are the count up to 20.
      EXPECT_GE(table->count, 0);
      EXPECT_LE(table->count, kSiteLimit);
      if (table->usingDefault == 1) {
        EXPECT_EQ(table->count, 0);
      }
      EXPECT_EQ(table->pageRows, std::min<int>(table->count, 20));
    }
  }
  // A 10 MB line has no position: the default site.
  sp.files.files.clear();
  sp.files.add("japan.obs", bigLine);
  load();
  expectDefault();
  // A line of NUL bytes and a name column of NULs are just names.
  SiteRecord r;
  // The length is given because a string built from the bare literal would stop at its first NUL.
  ASSERT_TRUE(parseSiteLine(std::string("\0\0\0,1E,2N", 9), r));
  EXPECT_EQ(r.name, std::string(3, '\0'));
}

// Loads the example files through the real file system, with KOV pointing at the data directory of
// the source tree. The build has to define KOV_SOURCE_DIR as a string literal for the two parts to
// join.
class ExampleData : public ::testing::Test {
 protected:
  void load(const std::string& dataFile) {
    env.values["KOV"] = KOV_SOURCE_DIR "/data";
    Settings settings;
    settings.dataFile = dataFile;
    loadSiteTable(*table, settings, sp.console, files, env);
    // A missing or unreadable file would otherwise go on quietly with the built-in site.
    EXPECT_EQ(table->usingDefault, 0.0f) << dataFile;
  }
  // Returns the first site whose name begins with the given text, compared in Shift JIS as the
  // table stores it, or null. Matching the start is enough for names that keep trailing blanks.
  // The pointer leads into the table, so it should not be kept across another load.
  const SiteRecord* find(const std::string& nameUtf8) const {
    for (int i = 1; i <= table->count; ++i)
      if (table->sites[static_cast<std::size_t>(i)].name.rfind(sj(nameUtf8), 0) == 0)
        return &table->sites[static_cast<std::size_t>(i)];
    return nullptr;
  }
  ScriptedPlatform sp;
  PosixFileSystem files;
  MapEnvironment env;
  std::unique_ptr<SiteTable> table = std::make_unique<SiteTable>();
};

TEST_F(ExampleData, EveryFileLoadsWithoutFallingBack) {
  struct Case {
    const char* file;
    // The counts belong to the data files and change with them. The empty name and LG.DAT give the
    // same 59 because the search starts with that file.
    int count;
  } cases[] = {{"", 59}, {"LG.DAT", 59}, {"JAPAN.OBS", 53}, {"WORLD.OBS", 48}, {"FIXED.OBS", 10}};
  for (const Case& c : cases) {
    load(c.file);
    EXPECT_EQ(table->count, c.count) << c.file;
    // The message is only built when the check fails, and then there is a first note to show.
    EXPECT_TRUE(sp.console.endNotes().empty()) << c.file << ": " << sp.console.endNotes().front();
    for (int i = 1; i <= table->count; ++i) {
      const SiteRecord& s = table->sites[static_cast<std::size_t>(i)];
      EXPECT_LE(s.name.size(), 30u);
      EXPECT_FALSE(s.name.empty());
      EXPECT_TRUE(s.lonLetter == "E" || s.lonLetter == "W") << c.file << " " << i;
      EXPECT_TRUE(s.latLetter == "N" || s.latLetter == "S") << c.file << " " << i;
      EXPECT_LE(s.lonDeg, 180);
      EXPECT_LE(s.latDeg, 90);
      EXPECT_GE(s.utOffsetMinutes, -12 * 60);
      EXPECT_LE(s.utOffsetMinutes, 14 * 60);
    }
  }
}

TEST_F(ExampleData, SpotChecks) {
  load("WORLD.OBS");
  ASSERT_TRUE(find("Siding_Spring"));
  // The offset reads 0 here because this site has a zone name, checked below, in place of a fixed
  // offset.
  EXPECT_EQ(summary(*find("Siding_Spring")), "E 149 3 57 S 31 16 23 1165 0");
  // Places that keep summer time have their zone's name, the others a fixed offset.
  EXPECT_EQ(find("Siding_Spring")->zoneName, "Australia/Sydney");
  EXPECT_EQ(find("La_Silla")->zoneName, "America/Santiago");
  EXPECT_EQ(find("New_York")->zoneName, "America/New_York");
  EXPECT_EQ(find("Mauna_Kea")->utOffsetMinutes, -10 * 60);
  // A site with a fixed offset has no zone name, so one of the two tells how its time is found.
  EXPECT_TRUE(find("Mauna_Kea")->zoneName.empty());
  EXPECT_EQ(find("Greenwich")->lonLetter, "W");

  load("JAPAN.OBS");
  ASSERT_TRUE(find("国立天文台三鷹"));
  EXPECT_EQ(find("国立天文台三鷹")->utOffsetMinutes, 9 * 60);

  load("");
  ASSERT_TRUE(find("Mauna Kea, Hawaii"));
  EXPECT_EQ(find("Mauna Kea, Hawaii")->utOffsetMinutes, -10 * 60);
  EXPECT_EQ(find("国立天文台三鷹")->utOffsetMinutes, 9 * 60);

  load("FIXED.OBS");
  ASSERT_TRUE(find("国立天文台 三鷹キャンパス"));
  // The name fills the whole 30 bytes, the most a record keeps.
  EXPECT_EQ(find("国立天文台 三鷹キャンパス")->name.size(), 30u);
  EXPECT_EQ(find("La Silla, Chile")->latLetter, "S");
}

}  // namespace
}  // namespace kov::test
