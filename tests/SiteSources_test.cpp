// The site sources and zones as the program meets them: a coordinate site under a zone
// name across the change of clocks, on the screen and in the read-out; names typed as
// people type them; site files with lines that break the rules, zone names and UTF-8.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/ProgramEnd.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "sites/GpsSite.h"
#include "sites/SiteLoader.h"
#include "control/ReadOut.h"
#include "control/SiteOption.h"
#include "fixtures/control/ProgramRun.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

LongOptions greenwich(const char* zone) {
  LongOptions o;
  o.site = "51.4769N,0.0015W,46";
  o.zone = zone;
  return o;
}

std::vector<std::map<std::string, std::string>> csvRows(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
    if (header.empty()) {
      header = cells;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

TEST(ZoneNames, TheReadOutTakesWallClockTimesThroughTheZone) {
  struct {
    const char* zone;
    const char* ut;
    int offset;
  } cases[] = {{"Europe/London", "2026-07-15T22:00:00Z", 60},
               {"Europe/Paris", "2026-07-15T21:00:00Z", 120},
               {"+01:00", "2026-07-15T22:00:00Z", 60}};
  for (const auto& c : cases) {
    ScriptedPlatform sp;
    sp.console.setFrontEnd(nullptr);
    LongOptions o = greenwich(c.zone);
    o.once = true;
    o.at = TimeRequest{CivilTime{2026, 7, 15, 23, 0, 0}, false};
    const std::string out = runReadOut(sp.platform, "", o).values;
    EXPECT_NE(out.find(std::string("ut: ") + c.ut), std::string::npos) << c.zone << "\n" << out;
    EXPECT_NE(out.find("utOffsetMinutes: " + std::to_string(c.offset) + "\n"), std::string::npos) << c.zone;
  }
}

TEST(ZoneNames, AcrossTheChangeOfClocksTheZoneTimeStepsAndTheHourAngleDoesNot) {
  struct {
    const char* zone;
    TimeRequest from, to;
    int before, after;  // offsets, minutes
  } cases[] = {
      {"Europe/London", {{2026, 3, 29, 0, 50, 0}, true}, {{2026, 3, 29, 1, 10, 0}, true}, 0, 60},
      {"Europe/London", {{2026, 10, 25, 0, 50, 0}, true}, {{2026, 10, 25, 1, 10, 0}, true}, 60, 0},
      {"Europe/Paris", {{2026, 3, 29, 0, 50, 0}, true}, {{2026, 3, 29, 1, 10, 0}, true}, 60, 120},
      {"Europe/Paris", {{2026, 10, 25, 0, 50, 0}, true}, {{2026, 10, 25, 1, 10, 0}, true}, 120, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " " << c.from.time.month);
    ScriptedPlatform sp;
    sp.console.setFrontEnd(nullptr);
    LongOptions o = greenwich(c.zone);
    o.once = true;
    o.table = TableRequest{c.from, c.to, 5};
    const auto rows = csvRows(runReadOut(sp.platform, "", o).values);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const int offset = std::stoi(rows[i].at("utOffsetMinutes"));
      EXPECT_EQ(offset, rows[i].at("ut") < "2026-03-29T01:00" || (c.from.time.month == 10 && rows[i].at("ut") < "2026-10-25T01:00")
                            ? c.before
                            : c.after)
          << rows[i].at("ut");
      // Five minutes of UT are five minutes of the hour angle, whatever the clocks do.
      const double step = std::stod(rows[i].at("finderHourAngleHours")) - std::stod(rows[i - 1].at("finderHourAngleHours"));
      EXPECT_NEAR(step, 5.0 / 60 * 1.0027379, 1e-4) << rows[i].at("ut");
    }
    EXPECT_EQ(rows[2].at("ut").substr(11, 5), "01:00");
    // The zone time jumps by the change of the offset plus the step.
    const int zone1 = std::stoi(rows[1].at("zoneTime").substr(11, 2)) * 60 + std::stoi(rows[1].at("zoneTime").substr(14, 2));
    const int zone2 = std::stoi(rows[2].at("zoneTime").substr(11, 2)) * 60 + std::stoi(rows[2].at("zoneTime").substr(14, 2));
    EXPECT_EQ(zone2 - zone1, 5 + c.after - c.before);
  }
}

TEST(ZoneNames, TheScreenRedrawsThePanelWithTheNewOffsetWhenTheClocksChange) {
  ProgramRun r;
  r.sp.clock.set(2026, 3, 29, 0, 59, 58);
  r.sp.frontEnd.clock = &r.sp.clock;
  r.sp.frontEnd.secondsPerRefresh = 1;
  r.sp.frontEnd.refreshLimit = 6;
  r.program->setUp.options = greenwich("Europe/London");
  LongOptions o = greenwich("Europe/London");
  try {
    startUp(*r.program, r.sp.platform, shiftJisBytes("-n"), o);
    runCycles(*r.program, r.sp.platform);
  } catch (const ScriptStop&) {
  }
  ASSERT_EQ(r.dailyRuns.size(), 2u);
  EXPECT_EQ(r.dailyRuns[0].utOffsetMinutes, 0);
  EXPECT_EQ(r.dailyRuns[1].utOffsetMinutes, 60);
  EXPECT_EQ(r.dailyRuns[1].hour, 2);
  EXPECT_EQ(r.program->values.site.utOffsetMinutes, 60);
  EXPECT_EQ(textAt(r.sp.console, 12, 22, 6), "＋１  ");
}

class FileSites : public ::testing::Test {
 protected:
  // Loads the file as -f would and returns what the end notes say.
  std::vector<std::string> load(const std::string& bytes) {
    sp.files.add("SITES.OBS", bytes);
    Settings settings;
    settings.dataFile = "SITES.OBS";
    sp.console.clearEndNotes();
    loadSiteTable(*table, settings, sp.console, sp.files, sp.environment);
    return sp.console.endNotes();
  }
  ScriptedPlatform sp;
  std::unique_ptr<SiteTable> table = std::make_unique<SiteTable>();
};

TEST_F(FileSites, LinesThatBreakTheRulesAreToldAndLeftOut) {
  struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"My Garden,0.1278W,51.5074N,11,+00.00", "a blank inside the name"},
      {"A,135.5,34.75N", "has no E or W"},
      {"A,135.5E,34.75", "has no N or S"},
      {"A,190E,34.75N", "outside 0 to 180"},
      {"A,135E,91N", "outside 0 to 90"},
      {"A,1.2.3E,34N", "not a number"},
      {"A,135E,34N,12000", "elevation"},
      {"A,135E,34N,0,+15", "outside -12 to +14"},
      {"A,135E,34N,0,+05:75", "60 minutes or more"},
      {"A,135E,34N,0,Europe/Atlantis", "not in the tz database"},
  };
  for (const auto& c : cases) {
    const auto notes = load(std::string("Good,139.7E,35.68N,40,+09.00\r\n") + c.line + "\r\n");
    ASSERT_EQ(notes.size(), 1u) << c.line;
    EXPECT_EQ(notes[0].rfind("SITES.OBS:2: ", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find(c.reason), std::string::npos) << notes[0];
    EXPECT_EQ(table->count, 1) << c.line;
    EXPECT_EQ(table->usingDefault, 0.0f);
    EXPECT_EQ(table->sites[1].name, "Good");
    EXPECT_EQ(textAt(sp.console, 25, 1, 20), "地点データの行 2 は使") << c.line;
  }
  // A file with no good line: the default site, as for any file that gives none.
  const auto notes = load("My Garden,0.1278W,51.5074N,11,+00.00\r\n");
  EXPECT_EQ(table->usingDefault, 1.0f);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[1].find("the built-in default site is used"), std::string::npos);
}

TEST_F(FileSites, ZoneNamesInPlaceOfTheOffsetAndNamesInUtf8) {
  EXPECT_TRUE(load("Paris,2.3364E,48.8363N,67,Europe/Paris\r\n"
                   "Zürich,8.5417E,47.3769N,408,Europe/Zurich\r\n"
                   "São_Paulo,46.6333W,23.5505S,760,-03.00\r\n"
                   "Kraków,19.9450E,50.0647N,219,+01:00\r\n"
                   "東京,139.7E,35.68N,40,+09.00\r\n")
                  .empty());
  ASSERT_EQ(table->count, 5);
  EXPECT_EQ(table->sites[1].zoneName, "Europe/Paris");
  EXPECT_EQ(table->sites[1].utf8Name, "");
  EXPECT_EQ(table->sites[2].utf8Name, "Zürich");
  EXPECT_EQ(table->sites[2].name, "Zurich");
  EXPECT_EQ(table->sites[3].name, "Sao_Paulo");
  EXPECT_EQ(table->sites[4].name, "Krakow");
  EXPECT_EQ(table->sites[5].name, shiftJisBytes("東京"));
  EXPECT_EQ(table->sites[5].utf8Name, "東京");
  EXPECT_EQ(table->sites[4].utOffsetMinutes, 60);
  // A Shift-JIS file reads as before.
  load(shiftJisBytes("東京,139.7E,35.68N,40,+09.00") + "\r\n");
  EXPECT_EQ(table->sites[1].name, shiftJisBytes("東京"));
  EXPECT_EQ(table->sites[1].utf8Name, "");
}

TEST_F(FileSites, NamesAsPeopleTypeThem) {
  load("Quito,78.4678W,0.1806S,2850,-05.00\r\nNew_York,74.0060W,40.7128N,10,-05.00\r\n"
       "Zürich,8.5417E,47.3769N,408,+01:00\r\nquito,1E,1N,0,+0\r\nMt_A,1E,1N,0,+0\r\nmt_a,1E,1N,0,+0\r\n");
  struct {
    const char* typed;
    int index;
  } cases[] = {{"Quito", 1}, {"quito", 4}, {"Quito ", 1}, {"QUITO", -2}, {"New York", 2}, {"new_york", 2}, {"NEW  YORK", 2},
               {"Zürich", 3}, {"zurich", 3}, {"ZÜRICH", -1}, {"2", 2}, {"MT A", -2}, {"Mt_A", 5}};
  try {
    siteFromOption(*table, "mt a");
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("5 'Mt_A', 6 'mt_a'; name one exactly or by number"), std::string::npos);
  }
  for (const auto& c : cases) {
    if (c.index > 0) {
      EXPECT_EQ(siteFromOption(*table, c.typed), c.index) << c.typed;
      continue;
    }
    try {
      siteFromOption(*table, c.typed);
      ADD_FAILURE() << c.typed;
    } catch (const UsageError& e) {
      const std::string what = e.what();
      if (c.index == -1) EXPECT_NE(what.find("the sites are those of SITES.OBS"), std::string::npos) << what;
      else EXPECT_NE(what.find("2 sites match alike: "), std::string::npos) << what;
    }
  }
  useDefaultSite(*table);
  try {
    siteFromOption(*table, "Quito");
    ADD_FAILURE();
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("only the built-in default site"), std::string::npos) << e.what();
  }
}

// A receiver that has a fix from its `fixAfter`th poll on (never with a negative count).
class FakeReceiver : public PositionSource {
 public:
  explicit FakeReceiver(int fixAfter) : fixAfter_(fixAfter) {}
  std::optional<PositionFix> poll(std::chrono::milliseconds) override {
    ++polls;
    if (fixAfter_ < 0 || polls < fixAfter_) return std::nullopt;
    return PositionFix{-33.87, 151.21, 58.4};
  }
  std::string failure() const override { return fixAfter_ < 0 ? "gpsd at here:1 cannot be reached" : ""; }
  std::string where() const override { return "gpsd at here:1"; }
  int polls = 0;

 private:
  int fixAfter_;
};

TEST(GpsSite, TheScreenWaitsForAFixAndKeysStillWork) {
  {
    ScriptedPlatform sp;
    FakeReceiver receiver(50);
    std::vector<std::string> seen;
    sp.frontEnd.onRefresh = [&](Console& console, long n) {
      if (n == 10) seen = textRows(console);
    };
    const SiteRecord r = waitForFixOnScreen(receiver, sp.console, TextColours{});
    EXPECT_EQ(receiver.polls, 50);
    EXPECT_EQ(r.name, "33.8700S 151.2100E");
    EXPECT_EQ(r.elevation, 58);
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_NE(seen[9].find("ＧＰＳ の測位 ( ３Ｄ ) を待っています."), std::string::npos) << seen[9];
    EXPECT_NE(seen[11].find("gpsd at here:1"), std::string::npos);
  }
  {
    // No fix ever, gpsd out of reach: said on the screen; Esc ends the program.
    ScriptedPlatform sp;
    FakeReceiver receiver(-1);
    std::string reason;
    sp.frontEnd.onRefresh = [&](Console& console, long n) {
      if (n == 5) {
        reason = textAt(console, 14, 20, 40);
        tapKey(console, scan::esc);
      }
    };
    try {
      waitForFixOnScreen(receiver, sp.console, TextColours{});
      ADD_FAILURE();
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(reason.rfind("cannot be reached", 0), 0u) << reason;
  }
  // Without a screen: the fix, or a failure after the limit.
  FakeReceiver soon(3), never(-1);
  EXPECT_EQ(waitForFix(soon, std::chrono::seconds(5)).elevation, 58);
  try {
    waitForFix(never, std::chrono::milliseconds(1));
    ADD_FAILURE();
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()), "--site=gps: gpsd at here:1 cannot be reached");
  }
}

}  // namespace
}  // namespace kov::test
