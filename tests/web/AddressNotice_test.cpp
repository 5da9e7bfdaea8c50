/*
 * Checks how the browser view's address reaches someone at the local screen: as a timed notice
 * over the last rows, as a screen of its own opened with F2, and as a QR code on that screen. The
 * notice tests go through showWith, which hands a program console and a chosen time to the notice
 * and records what the front end would get. Since the time is an argument, nothing here sleeps.
 * Keys are pressed after that record is taken, so their effect is looked for in the following
 * call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/web/AddressNotice.h"
#include "host/web/AddressScreen.h"
#include "host/web/PageAddress.h"
#include "host/web/QrCode.h"
#include "machine/Glyphs.h"
#include "machine/ShiftJis.h"
#include "records/ProgramEnd.h"
#include "support/ScriptedPlatform.h"

namespace kov::web {
namespace {

using namespace std::chrono_literals;
using Clock = AddressNotice::Clock;

// 32 hexadecimal digits, the form serveToken gives a random token, so the lengths tried below are
// those of real addresses.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// What the local front end was handed at one refresh.
struct Shown {
  // Not owned. Compared with the program's console, it tells whether the program or the address
  // screen was shown.
  const Console* console;
  // A copy, because the notice's rows are gone from the program's console once show has returned.
  std::vector<std::string> rows;
  std::uint64_t textGeneration, graphicsGeneration;
};

// Shows the console through the notice, with the key presses a person makes meanwhile.
Shown showWith(AddressNotice& notice, Console& program, Clock::time_point now, std::vector<std::uint8_t> presses = {}) {
  Shown shown{};
  notice.show(program, now, [&](Console& c) {
    // The record comes before the presses: a key pressed here cannot alter what this call returns.
    // The presses go to whichever console is being shown, so on the address screen they stay out
    // of the program's queue.
    shown = {&c, test::textRows(c), c.text().generation, c.graphics().generation};
    for (std::uint8_t key : presses) {
      c.keyEvent(key, true);
      c.keyEvent(key, false);
    }
  });
  return shown;
}

// The rows' text without the blanks of the notice (row 25, or rows 24 and 25).
std::string noticeText(const Shown& shown) {
  std::string all;
  // Indices 23 and 24 are the screen's rows 24 and 25, counted from 1 by setCursor.
  for (int r = 23; r < 25; ++r)
    for (char c : shown.rows[r]) all += c;
  return all;
}

TEST(AddressNotice, TheWholeAddressStandsOverTheLastRowsForTheTimeGiven) {
  struct Case {
    std::string page;
    int rows;
  };
  // The count of rows follows from the length on an 80-column screen. The longest IPv4 case has 36
  // characters before the token and 32 in it, 68 in all, and fits beside the F2 hint; the IPv6
  // case has 60 + 32 = 92 and needs a second row.
  const Case cases[] = {
      {"http://127.0.0.1:8025/?token=abcdefghijklmnop", 1},
      {"http://192.168.1.12:8025/?token=" + kToken, 1},
      {"http://255.255.255.255:65535/?token=" + kToken, 1},
      {"http://[2001:db8:1234:5678:9abc:def0:1234:5678]:8025/?token=" + kToken, 2},
      {"http://127.0.0.1:8025/?token=" + std::string(60, 'b'), 2},
  };
  const Clock::time_point start = Clock::now();
  for (const Case& c : cases) {
    AddressNotice notice({}, {c.page}, start, 3s);
    Console program;
    program.setCursor(24, 1);
    program.writeText("row 24 of the program");
    program.setCursor(25, 1);
    program.writeText("row 25 of the program");
    const std::vector<std::string> before = test::textRows(program);

    const Shown during = showWith(notice, program, start + 2s);
    EXPECT_EQ(during.console, &program);
    const std::string rows = noticeText(during);
    // Blanks are dropped so that an address broken over two rows, with its indent, can be found as
    // one string.
    std::string joined;
    for (char ch : rows)
      if (ch != ' ') joined += ch;
    EXPECT_NE(joined.find(c.page), std::string::npos) << rows;
    // Row 24 must stay the program's own when one row is enough, and must differ when two are
    // needed.
    EXPECT_EQ(during.rows[23] == before[23], c.rows == 1) << c.page;
    if (c.rows == 2) EXPECT_EQ(during.rows[24].rfind("  ?token=", 0), 0u) << "broken before the token";
    EXPECT_EQ(rows.find('$'), std::string::npos) << "no placeholder";
    EXPECT_NE(rows.find("(F2)"), std::string::npos) << "the key that shows more";
    EXPECT_EQ(test::textRows(program), before) << "the program's rows are put back";

    // The end is exclusive: at 2 s of the 3 s the notice stands, at exactly 3 s it is gone.
    const Shown after = showWith(notice, program, start + 3s);
    EXPECT_EQ(after.rows, before);
  }
}

TEST(AddressNotice, AnAddressTooLongForTwoRowsEndsThereAndLeavesTheRestToF2) {
  // 29 characters and a token of 256, the longest serveToken takes, make 285, while two rows have
  // 160 cells.
  const std::string page = "http://127.0.0.1:8025/?token=" + std::string(256, 'a');
  const Clock::time_point start = Clock::now();
  AddressNotice notice({}, {page}, start);
  Console program;
  const Shown shown = showWith(notice, program, start);
  EXPECT_NE(shown.rows[24].find("...  (F2)"), std::string::npos) << shown.rows[24];
  EXPECT_EQ(shown.rows[24].back(), ' ') << "the last cell stays blank";
}

TEST(AddressNotice, F2OpensTheScreenTurnsToTheNextAddressAndAnyOtherKeyGoesBack) {
  const std::vector<std::string> pages = {"http://192.168.1.12:8025/?token=" + kToken,
                                          "http://10.0.0.7:8025/?token=" + kToken};
  const Clock::time_point start = Clock::now();
  // Begun an hour back, so the timed notice is over and the keys alone decide what is shown.
  AddressNotice notice({}, pages, start - 1h);
  Console program;
  program.setCursor(1, 1);
  program.writeText("the program's screen");
  const auto find = [](const Shown& s, const std::string& text) {
    for (const std::string& row : s.rows)
      if (row.find(text) != std::string::npos) return true;
    return false;
  };

  Shown s = showWith(notice, program, start, {kAddressKey});
  EXPECT_EQ(s.console, &program) << "the press is seen after the refresh";
  // Taken with the opening F2 already pressed on the program's console. The same count at the end
  // proves that the later F2 and Esc went elsewhere.
  const std::size_t queued = program.keyboard().pendingEvents.size();
  s = showWith(notice, program, start);
  EXPECT_NE(s.console, &program);
  EXPECT_TRUE(find(s, "http://192.168.1.12:8025/")) << test::screenText(*s.console);
  EXPECT_TRUE(find(s, "?token=" + kToken.substr(0, 20))) << "wrapped beside the code";
  EXPECT_TRUE(find(s, "F2: next address (1/2)"));
  EXPECT_EQ(s.console->graphics().pages[0], GfxPage{}) << "no graphics through it";
  const Shown first = s;

  // F2 still queued for the program counts once: the screen stays on the first address.
  s = showWith(notice, program, start, {kAddressKey});
  EXPECT_TRUE(find(s, "http://192.168.1.12:8025/"));
  s = showWith(notice, program, start);
  EXPECT_TRUE(find(s, "http://10.0.0.7:8025/")) << test::screenText(*s.console);
  // A change of either count is enough, hence the comparison as a pair.
  EXPECT_NE(std::pair(s.textGeneration, s.graphicsGeneration), std::pair(first.textGeneration, first.graphicsGeneration))
      << "the front end sees the change";

  s = showWith(notice, program, start, {scan::esc});
  s = showWith(notice, program, start);
  EXPECT_EQ(s.console, &program);
  EXPECT_TRUE(find(s, "the program's screen"));
  EXPECT_EQ(program.keyboard().pendingEvents.size(), queued) << "the screen's keys never reach the program";

  // Past the last address F2 goes back too.
  AddressNotice one({}, {pages[0]}, start - 1h);
  // With one address the first F2 opens the screen, the second is pressed while it shows, and the
  // third call is back at the program.
  showWith(one, program, start, {kAddressKey});
  EXPECT_NE(showWith(one, program, start, {kAddressKey}).console, &program);
  EXPECT_EQ(showWith(one, program, start).console, &program);
}

TEST(AddressNotice, TheFrontEndNeverSeesTwoConsolesWithTheSameCounts) {
  // A fresh screen counts few changes; so may the program's console at start.
  Console program;
  const Clock::time_point start = Clock::now();
  AddressNotice notice({}, {"http://127.0.0.1:1/?token=" + kToken, "http://127.0.0.1:2/?token=" + kToken}, start - 1h);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
  const Console* last = nullptr;
  // Traced call by call: program, first address twice, second address twice, program again. The
  // console is therefore exchanged on the way in and on the way out.
  const std::vector<std::vector<std::uint8_t>> keys = {{kAddressKey}, {}, {kAddressKey}, {}, {kAddressKey}, {}};
  for (const auto& k : keys) {
    const Shown s = showWith(notice, program, start, k);
    // Equal counts on two different consoles would look like an unchanged screen to a front end
    // that redraws by the counts. The first call has no predecessor and is skipped.
    if (s.console != last && last) EXPECT_NE(seen.back(), std::pair(s.textGeneration, s.graphicsGeneration));
    seen.emplace_back(s.textGeneration, s.graphicsGeneration);
    last = s.console;
  }
}

TEST(AddressNotice, TheNoticeTimeIsAWholeNumberOfSeconds) {
  EXPECT_EQ(noticeTime(""), AddressNotice::kShownFor);
  EXPECT_EQ(noticeTime("0"), 0s);
  EXPECT_EQ(noticeTime("3600"), 3600s);
  // Signs, fractions, trailing blanks and numbers too large for an integer all end in the same
  // FatalError, as does one second above the limit of 3600.
  for (const char* bad : {"-1", "1.5", "3601", "ten", "2 ", "99999999999999999999"})
    EXPECT_THROW(noticeTime(bad), FatalError) << bad;
}

TEST(AddressScreen, TheAddressIsWrappedAtItsPartsAndWhole) {
  const std::string page = "http://[2001:db8:1234:5678:9abc:def0:1234:5678]:8025/?token=" + kToken;
  for (std::size_t width : {28u, 33u, 40u, 78u}) {
    std::string joined;
    for (const std::string& line : wrappedAddress(page, width)) {
      EXPECT_LE(line.size(), width);
      joined += line;
    }
    // The lines must join back with nothing added or lost, so a reader can type them one after
    // another.
    EXPECT_EQ(joined, page);
  }
  // The whole has 64 characters, but its parts have 25 and 39, so at width 40 the break falls
  // before the token and leaves it in one piece.
  EXPECT_EQ(wrappedAddress("http://192.168.1.12:8025/?token=" + kToken, 40),
            (std::vector<std::string>{"http://192.168.1.12:8025/", "?token=" + kToken}));
}

TEST(QrCode, AddressesOfEveryKindGetACodeThatFitsTheScreen) {
  for (const std::string& page : {"http://127.0.0.1:8025/?token=" + kToken, "http://192.168.100.123:65535/?token=" + kToken,
                                  "http://[2001:db8:1234:5678:9abc:def0:1234:5678]:65535/?token=" + kToken}) {
    const std::optional<QrCode> code = QrCode::of(page);
    ASSERT_TRUE(code) << page;
    const std::vector<std::string> lines = halfBlockLines(*code);
    // A line of text holds two rows of modules, and the + 1 rounds an odd total up: 33 modules
    // with a margin of 2 on both sides would give (33 + 4 + 1) / 2 = 19 lines.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(code->size() + 2 * kQuietModules + 1) / 2);
    // The address screen holds it with a quiet zone and the texts beside it.
    const std::unique_ptr<Console> screen = addressScreen({page}, 0, {});
    const std::string text = test::screenText(*screen);
    EXPECT_NE(text.find("\u2584"), std::string::npos) << "drawn in half blocks";
  }
  EXPECT_FALSE(QrCode::of(std::string(8000, 'a'))) << "too long for any version";
  EXPECT_EQ(scanCodeText(std::string(8000, 'a')), "");
  // Lower-case letters need the byte mode of QR codes, which ends at 2953 bytes, so 3000 is just
  // beyond it. The screen must still come up, without a code.
  const std::unique_ptr<Console> none = addressScreen({std::string(3000, 'a')}, 0, {});
  EXPECT_EQ(test::screenText(*none).find("\u2584"), std::string::npos) << "the address alone where no code holds it";
}

// The code's cells show in the terminal (as U+2584) and in the window and the sixel
// picture (the character generator's pattern): the lower half of the cell in ink.
TEST(QrCode, TheLowerHalfBlockIsDrawnByEveryFrontEnd) {
  EXPECT_EQ(unicodeOfHalfWidth(kLowerHalfBlock), U'\u2584');
  const CharacterPattern pattern = readCharacterPattern(0x8000 | kLowerHalfBlock);
  // Of the 16 dot rows, 0 to 7 are empty and 8 to 15 are full across the 8 dots of a half-width
  // cell.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(pattern.rows[r][0], r < 8 ? 0x00 : 0xFF) << "row " << r;
}

}  // namespace
}  // namespace kov::web
