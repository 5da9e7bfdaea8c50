#include <deque>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "records/ProgramEnd.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "sites/SiteSelection.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

TextColours colourSetUp() {
  TextColours c;
  for (int n = 1; n <= 20; ++n) c.entry[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);
  return c;
}

std::unique_ptr<SiteTable> tableOf(int count) {
  auto t = std::make_unique<SiteTable>();
  for (int i = 1; i <= count; ++i) {
    SiteRecord& s = t->sites[static_cast<std::size_t>(i)];
    s.name = "Site " + std::to_string(i);
    s.lonLetter = "E";
    s.lonDeg = static_cast<std::int16_t>(100 + i);
    s.latLetter = "N";
    s.latDeg = static_cast<std::int16_t>(i);
    s.elevation = static_cast<std::int16_t>(10 * i);
  }
  t->count = static_cast<std::int16_t>(count);
  t->pageRows = static_cast<std::int16_t>(std::min(count, 20));
  return t;
}

// Runs the screen with a script of keys, one tap each time the keyboard has nothing
// pending; RETURN after the script. The exit status when the screen ended the program.
class Selection : public ::testing::Test {
 protected:
  std::optional<int> run(SiteTable& table, std::deque<std::uint8_t> keys, bool thenReturn = true) {
    if (thenReturn) keys.push_back(scan::ret);
    sp.frontEnd.refreshLimit = 1000;
    sp.frontEnd.onRefresh = [keys](Console& console, long) mutable {
      if (!keys.empty() && console.keyboard().pendingEvents.empty()) {
        tapKey(console, keys.front());
        keys.pop_front();
      }
    };
    try {
      selectSite(table, sp.console, colours);
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return std::nullopt;
  }
  int colourAt(int row, int column) const {
    const TextCell cell = sp.console.text().cells[row - 1][column - 1];
    return colourOfAttribute(cell.attribute) + (cell.reversed() ? 8 : 0);
  }
  std::string at(int row, int column, int cells) const { return textAt(sp.console, row, column, cells); }

  ScriptedPlatform sp;
  TextColours colours = colourSetUp();
};

TEST(MovePage, TheKeysOfTheList) {
  struct Case {
    const char* what;
    int count, cursor, top;
    std::uint8_t key;
    int wantCursor, wantTop;
  } cases[] = {
      {"down on row 20 scrolls", 25, 20, 0, scan::down, 20, 1},
      {"down at the last site", 25, 20, 5, scan::down, 20, 5},
      {"down inside the page", 25, 3, 2, scan::down, 4, 2},
      {"ROLL UP past the end moves the cursor", 25, 1, 0, scan::rollUp, 2, 5},
      {"ROLL UP by ten", 50, 4, 0, scan::rollUp, 4, 10},
      {"ROLL UP at the end on row 20", 25, 20, 5, scan::rollUp, 20, 5},
      {"up inside the page", 25, 2, 3, scan::up, 1, 3},
      {"up on row 1 scrolls", 25, 1, 3, scan::up, 1, 2},
      {"up on site 1", 25, 1, 0, scan::up, 1, 0},
      {"ROLL DOWN by ten", 50, 6, 12, scan::rollDown, 6, 2},
      {"ROLL DOWN at the top moves the cursor", 25, 5, 0, scan::rollDown, 4, 0},
      {"ROLL DOWN at the top on row 1", 25, 1, 0, scan::rollDown, 1, 0},
      {"ROLL DOWN near the top", 25, 5, 4, scan::rollDown, 4, 0},
      {"few sites: ROLL UP is one row down", 8, 3, 0, scan::rollUp, 4, 0},
      {"few sites: ROLL DOWN is one row up", 8, 3, 0, scan::rollDown, 2, 0},
      {"few sites: down on the last", 8, 8, 0, scan::down, 8, 0},
      {"no sites: down", 0, 1, 0, scan::down, 0, 0},
      {"no sites: ROLL UP", 0, 1, 0, scan::rollUp, 0, 0},
      {"no sites: up", 0, 1, 0, scan::up, 1, 0},
      {"a release", 25, 3, 0, static_cast<std::uint8_t>(scan::down | scan::release), 3, 0},
      {"another key", 25, 3, 0, 0x20, 3, 0},
  };
  for (const Case& c : cases) {
    auto table = tableOf(c.count);
    const SitePage page = movePage(*table, SitePage{static_cast<std::int16_t>(c.cursor), static_cast<std::int16_t>(c.top)}, c.key);
    EXPECT_EQ(page.cursorRow, c.wantCursor) << c.what;
    EXPECT_EQ(page.pageTop, c.wantTop) << c.what;
  }
}

TEST_F(Selection, TheScreenWithItsTextsAndColours) {
  auto table = tableOf(25);
  table->sites[1] = SiteRecord{shiftJisBytes("福島の裏磐梯の浄土平の東端です"), "E", 140, 15, 28, 0, "N", 37, 43, 12, 0, 1580, 9};
  ASSERT_EQ(run(*table, {}), std::nullopt);
  EXPECT_EQ(table->selected, 1);

  struct Text {
    int row, column, colour;
    const char* text;
  } texts[] = {
      {12, 45, 6, "地点のデータ"}, {14, 45, 2, "名称"}, {16, 45, 2, "経度"},
      {18, 45, 2, "緯度"},         {20, 45, 2, "標高"}, {2, 45, 4, "地点を選択してください."},
      {4, 45, 7, "[ ROLL/UP ] [ ROLL/DOWN ]"},      {6, 45, 7, "[↑] [↓]    で選択"},
      {8, 45, 7, "[ RETURN ] で確定"},
      {14, 51, 3, "福島の裏磐梯の浄土平の東端です"},
      {16, 51, 7, "E 140ﾟ 15' 28\""},                {18, 51, 7, "N  37ﾟ 43' 12\""},
      {20, 50, 7, "  1580 m"},
      {1, 4, 11, "  1"},                            {1, 11, 11, "福島の裏磐梯の浄土平の東端です"},
      {2, 4, 7, "  2"},                             {2, 11, 7, "Site 2                        "},
      {20, 4, 7, " 20"},                            {20, 11, 7, "Site 20                       "},
  };
  for (const Text& t : texts) {
    const std::string want = t.text;
    const int cells = static_cast<int>(shiftJisBytes(want).size());
    EXPECT_EQ(at(t.row, t.column, cells), want) << t.row << "," << t.column;
    EXPECT_EQ(colourAt(t.row, t.column), t.colour) << t.text;
    EXPECT_EQ(colourAt(t.row, t.column + cells - 1), t.colour) << t.text;
  }
  EXPECT_EQ(at(21, 1, 40), std::string(40, ' '));  // nothing of site 21 shows
  EXPECT_EQ(colourAt(21, 4), 0);
  EXPECT_EQ(colourAt(21, 27), 0);
}

TEST_F(Selection, CursorDownFromRow20ScrollsTheList) {
  auto table = tableOf(25);
  ASSERT_EQ(run(*table, std::deque<std::uint8_t>(20, scan::down)), std::nullopt);
  EXPECT_EQ(table->selected, 21);
  EXPECT_EQ(at(1, 4, 30), "  2    Site 2                 ");
  EXPECT_EQ(at(20, 4, 30), " 21    Site 21                ");
  EXPECT_EQ(colourAt(20, 4), 11);
  EXPECT_EQ(colourAt(19, 4), 7);
  EXPECT_EQ(at(14, 51, 30), "Site 21                       ");
  EXPECT_EQ(at(16, 51, 14), "E 121ﾟ  0'  0\"");
  EXPECT_EQ(at(20, 50, 8), "   210 m");
}

TEST_F(Selection, RollUpFromTheTopOf25SitesSelectsSite7) {
  auto table = tableOf(25);
  ASSERT_EQ(run(*table, {scan::rollUp}), std::nullopt);
  EXPECT_EQ(table->selected, 7);
  EXPECT_EQ(at(1, 4, 3), "  6");
  EXPECT_EQ(colourAt(2, 4), 11);
}

TEST_F(Selection, CursorUpScrollsOnlyFromRow1) {
  auto table = tableOf(25);
  // To T = 3 with the cursor on row 2 (site 5), then up once and twice.
  std::deque<std::uint8_t> keys(22, scan::down);
  keys.insert(keys.end(), 18, scan::up);
  keys.push_back(scan::up);
  ASSERT_EQ(run(*table, keys), std::nullopt);
  EXPECT_EQ(table->selected, 4);
  EXPECT_EQ(at(1, 4, 3), "  4");
  keys.push_back(scan::up);
  ASSERT_EQ(run(*table, keys), std::nullopt);
  EXPECT_EQ(table->selected, 3);
  EXPECT_EQ(at(1, 4, 3), "  3");
  EXPECT_EQ(colourAt(1, 4), 11);
  ASSERT_EQ(run(*table, {scan::down, scan::down, scan::down, scan::down}), std::nullopt);
  EXPECT_EQ(table->selected, 5);  // a new run starts at the top again
}

TEST_F(Selection, AHeldKeyActsOnEveryPollAndItsReleaseDoesNothing) {
  auto table = tableOf(25);
  sp.frontEnd.onRefresh = [](Console& console, long n) {
    if (n == 1) console.keyEvent(scan::down, true);
    if (n == 4) console.keyEvent(scan::down, false);
    if (n == 6) tapKey(console, scan::ret);
    console.typed('x');
  };
  selectSite(*table, sp.console, colours);
  EXPECT_EQ(table->selected, 4);  // polls 1 to 3 saw the key down
  EXPECT_EQ(sp.frontEnd.refreshes, 6);
  EXPECT_EQ(sp.console.keyboard().typeAhead.size(), 1u);  // flushed before every poll
}

TEST_F(Selection, NamesAreFilledToThirtyBytes) {
  auto table = tableOf(2);
  table->sites[1].name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  table->sites[2].name = "B";
  table->sites[2].elevation = -5;
  ASSERT_EQ(run(*table, {scan::down}), std::nullopt);
  EXPECT_EQ(at(14, 51, 30), "B" + std::string(29, ' '));
  EXPECT_EQ(at(1, 11, 31), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 ");
  EXPECT_EQ(at(20, 50, 8), "    -5 m");
}

TEST_F(Selection, SiteNumbersFillThreeColumns) {
  auto table = tableOf(300);
  std::deque<std::uint8_t> keys(50, scan::rollUp);  // 28 pages, then row by row
  ASSERT_EQ(run(*table, keys), std::nullopt);
  EXPECT_EQ(table->selected, 300);
  EXPECT_EQ(at(20, 1, 10), "   300    ");
  EXPECT_EQ(at(1, 4, 3), "281");
}

TEST_F(Selection, AnEmptyTableConfirmsAnEmptyRecord) {
  auto table = tableOf(0);
  ASSERT_EQ(run(*table, {}), std::nullopt);
  EXPECT_EQ(table->selected, 1);
  EXPECT_EQ(at(1, 1, 40), std::string(40, ' '));
  EXPECT_EQ(at(14, 51, 30), std::string(30, ' '));
  EXPECT_EQ(at(16, 51, 13), "   0ﾟ  0'  0\"");
  EXPECT_EQ(at(20, 50, 8), "     0 m");
  ASSERT_EQ(run(*table, {scan::down}), std::nullopt);
  EXPECT_EQ(table->selected, 0);
}

TEST_F(Selection, EscEndsTheProgramAtOnceWithoutClearing) {
  auto table = tableOf(25);
  EXPECT_EQ(run(*table, {scan::down, scan::esc}, false), 0);
  EXPECT_EQ(table->selected, 2);
  EXPECT_EQ(at(12, 45, 12), "地点のデータ");
}

TEST_F(Selection, MonochromeColoursHighlightInReverseWhite) {
  for (auto& e : colours.entry) e = 7;
  colours.entry[11] = 15;
  auto table = tableOf(3);
  ASSERT_EQ(run(*table, {}), std::nullopt);
  EXPECT_EQ(colourAt(1, 4), 15);
  EXPECT_EQ(colourAt(2, 4), 7);
  EXPECT_EQ(colourAt(12, 45), 7);
}

}  // namespace
}  // namespace kov::test
