#include "control/ReadOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

std::map<std::string, std::string> parseLines(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(": ");
    values[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return values;
}

// "h:mm:ss" or "[-]d:mm:ss" from the digits of a panel field and its sign.
std::string fieldValue(const std::string& shown) {
  std::vector<int> numbers;
  std::string digits;
  for (const char c : shown + " ") {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (!digits.empty()) {
      numbers.push_back(std::stoi(digits));
      digits.clear();
    }
  }
  if (numbers.size() != 3) return "unreadable [" + shown + "]";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%d:%02d:%02d", shown.find('-') != std::string::npos ? "-" : "", numbers[0],
                numbers[1], numbers[2]);
  return buf;
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(" '");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

LongOptions onceAt(const CivilTime& t, bool universal = false) {
  LongOptions o;
  o.once = true;
  o.at = TimeRequest{t, universal};
  o.site = "1";
  return o;
}

std::string readOut(ScriptedPlatform& sp, const std::string& commandLine, const LongOptions& options) {
  sp.console.setFrontEnd(nullptr);  // no screen, as kov runs it
  return runReadOut(sp.platform, sjisFromUtf8(commandLine), options).values;
}

struct SiteCase {
  const char* line;
  int offsetMinutes;
};
const SiteCase kSites[] = {
    {"Tokyo,139.7E,35.68N,40,+09.00", 540},          {"Lima,77.03W,12.05S,150,-05.00", -300},
    {"Greenwich,0.0015W,51.4769N,46,+00.00", 0},     {"Mumbai,72.88E,19.08N,14,+05:30", 330},
    {"Siding_Spring,149.06E,31.27S,1165,+10", 600}, {"Quito,78.4678W,0.1806S,2850,-05.00", -300},
};
const CivilTime kInstants[] = {
    {2026, 12, 21, 3, 47, 0}, {2026, 7, 1, 22, 13, 30}, {2027, 1, 1, 0, 0, 5}, {2026, 12, 21, 23, 59, 59}};

TEST(ReadOut, EveryPanelValueEqualsTheRunningScreen) {
  for (const SiteCase& site : kSites) {
    for (const CivilTime& t : kInstants) {
      for (const char* commandLine : {"-n", "", "-t -n", "-r -n", "--precise -n", "--precise -r"}) {
        SCOPED_TRACE(testing::Message() << site.line << " " << t.year << "-" << t.month << "-" << t.day << " "
                                        << t.hour << ":" << t.minute << ":" << t.second << " [" << commandLine << "]");
        const bool precise = std::string_view(commandLine).starts_with("--precise");
        if (precise) commandLine += 10;
        const bool numbersOnly = std::string(commandLine).find("-n") != std::string::npos;
        const bool fixedJst = std::string(commandLine).find("-t") != std::string::npos;
        const int offset = fixedJst ? 540 : site.offsetMinutes;

        ScriptedPlatform screen;
        screen.files.add("japan.obs", std::string(site.line) + "\r\n");
        screen.files.add("taikisa.dat", "0,33.8\r\n10,5.3\r\n90,0.0\r\n");
        screen.clock.setZone(offset, t.year, t.month, t.day, t.hour, t.minute, t.second);
        screen.frontEnd.refreshLimit = 3;
        LongOptions screenOptions;
        screenOptions.site = "1";
        screenOptions.precise = precise;
        ASSERT_EQ(runScripted(screen, commandLine, screenOptions), -1);

        ScriptedPlatform quiet;
        quiet.files = screen.files;
        LongOptions once = onceAt(t);
        once.precise = precise;
        auto v = parseLines(readOut(quiet, commandLine, once));
        EXPECT_EQ(v["model"], precise ? "precise" : "1992");
        EXPECT_EQ(v["utOffsetMinutes"], std::to_string(offset));
        EXPECT_EQ(v["refraction"], std::string(commandLine).find("-r") != std::string::npos ? "true" : "false");
        const Console& c = screen.console;
        if (numbersOnly) {
          EXPECT_EQ(fieldValue(textAt(c, 8, 58, 12)), fieldValue(v["zoneTime"].substr(11, 8)));
          EXPECT_EQ(fieldValue(textAt(c, 10, 58, 12)), v["localSidereal"]);
          EXPECT_EQ(fieldValue(textAt(c, 13, 58, 12)), v["finderHourAngle"]);
          EXPECT_EQ(fieldValue(textAt(c, 17, 55, 17)), v["azimuth"]);
          EXPECT_EQ(fieldValue(textAt(c, 19, 55, 17)), v["altitude"]);
          EXPECT_EQ(fieldValue(textAt(c, 19, 15, 12)), v["sidereal0h"]);
          EXPECT_EQ(trimmed(textAt(c, 15, 60, 8)), v["polarDistance"]);
          EXPECT_EQ(trimmed(textAt(c, 16, 20, 6)), v["mjd"]);
        } else {
          EXPECT_EQ(fieldValue(textAt(c, 9, 58, 14)), v["localSidereal"]);
          EXPECT_EQ(fieldValue(textAt(c, 23, 58, 12)), v["finderHourAngle"]);
          EXPECT_EQ(fieldValue(textAt(c, 12, 55, 17)), v["azimuth"]);
          EXPECT_EQ(fieldValue(textAt(c, 15, 55, 17)), v["altitude"]);
          EXPECT_EQ(trimmed(textAt(c, 19, 60, 8)), v["polarDistance"]);
        }
      }
    }
  }
}

TEST(ReadOut, UtAndZoneTimeAndTheKeysInOrder) {
  ScriptedPlatform sp;
  sp.files.add("japan.obs", "Mumbai,72.88E,19.08N,14,+05:30\r\n");
  const std::string json = readOut(sp, "", [] {
    LongOptions o = onceAt({2026, 12, 20, 20, 0, 0}, true);
    o.json = true;
    return o;
  }());
  EXPECT_EQ(json.back(), '\n');
  EXPECT_EQ(json.find('\n'), json.size() - 1);  // one object on one line
  std::vector<std::string> keys;
  for (std::size_t at = json.find('"'); at != std::string::npos;) {
    const std::size_t end = json.find('"', at + 1);
    if (json.compare(end + 1, 1, ":") == 0) keys.push_back(json.substr(at + 1, end - at - 1));
    const std::size_t next = json.find(", \"", end);
    at = next == std::string::npos ? next : next + 2;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"site", "longitude", "latitude", "elevation", "utOffsetMinutes", "ut",
                                            "zoneTime", "mjd", "sidereal0h", "localSidereal", "finderHourAngle",
                                            "polarDistance", "azimuth", "altitude", "refraction", "star", "model",
                                            "localSiderealHours", "finderHourAngleHours", "polarDistanceArcmin",
                                            "azimuthDeg", "altitudeDeg"}));
  EXPECT_NE(json.find("\"ut\": \"2026-12-20T20:00:00Z\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"zoneTime\": \"2026-12-21T01:30:00+05:30\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"utOffsetMinutes\": 330,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"refraction\": false,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"star\": \"Polaris\""), std::string::npos) << json;
}

TEST(ReadOut, NowIsTheSiteZoneTime) {
  ScriptedPlatform sp;
  sp.clock.set(2026, 12, 21, 1, 55, 0, 50);
  LongOptions o;
  o.once = true;
  const auto v = parseLines(readOut(sp, "", o));
  EXPECT_EQ(v.at("ut"), "2026-12-21T01:55:00Z");
  EXPECT_EQ(v.at("zoneTime"), "2026-12-21T10:55:00+09:00");
  EXPECT_EQ(v.at("longitude"), "140.25778");
  EXPECT_EQ(v.at("latitude"), "37.72");
  EXPECT_EQ(v.at("mjd"), "61395");
}

TEST(ReadOut, TableFromToEveryStep) {
  struct {
    CivilTime from, to;
    int step;
    std::size_t lines;
    const char* last;
  } cases[] = {
      {{2026, 12, 21, 18, 0, 0}, {2026, 12, 22, 6, 0, 0}, 30, 25, "2026-12-22T06:00:00"},
      {{2026, 12, 21, 18, 0, 0}, {2026, 12, 22, 6, 0, 0}, 25, 29, "2026-12-22T05:40:00"},  // TO not on a step
      {{2026, 12, 21, 18, 0, 0}, {2026, 12, 21, 18, 0, 0}, 10, 1, "2026-12-21T18:00:00"},
  };
  for (const auto& c : cases) {
    for (const bool json : {false, true}) {
      ScriptedPlatform sp;
      LongOptions o;
      o.table = TableRequest{{c.from, false}, {c.to, false}, c.step};
      o.once = true;
      o.json = json;
      const std::string out = readOut(sp, "", o);
      std::vector<std::string> lines;
      std::istringstream in(out);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      ASSERT_EQ(lines.size(), c.lines + (json ? 0 : 1)) << out;
      if (!json) {
        EXPECT_EQ(lines.front().rfind("site,longitude,latitude,elevation,utOffsetMinutes,ut,zoneTime,", 0), 0u);
      }
      const std::string& first = lines[json ? 0 : 1];
      EXPECT_NE(first.find("2026-12-21T18:00:00"), std::string::npos) << first;
      EXPECT_NE(lines.back().find(c.last), std::string::npos) << lines.back();
    }
  }
  // Each line equals --once at its instant.
  ScriptedPlatform a, b;
  LongOptions table;
  table.table = TableRequest{{{2026, 12, 21, 18, 0, 0}, false}, {{2026, 12, 21, 19, 0, 0}, false}, 60};
  table.json = table.once = true;
  LongOptions once = onceAt({2026, 12, 21, 19, 0, 0});
  once.json = true;
  const std::string rows = readOut(a, "", table);
  EXPECT_EQ(rows.substr(rows.find('\n') + 1), readOut(b, "", once));
}

TEST(ReadOut, SiteChoiceErrorsEndWithStatus2) {
  const char* twoSites = "A,1E,2N,0,+00\r\nB,3E,4N,0,+00\r\n";
  struct {
    const char* file;
    const char* site;
    const char* picked;  // nothing: a usage error
  } cases[] = {
      {twoSites, "2", "B"}, {twoSites, "B", "B"}, {twoSites, "A", "A"}, {twoSites, "3", nullptr},
      {twoSites, "0", nullptr}, {twoSites, "C", nullptr}, {twoSites, nullptr, nullptr},
      {"A,1E,2N,0,+00\r\n", nullptr, "A"}, {nullptr, "1", "福島の裏磐梯の浄土平の東端です"}, {nullptr, "2", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.file ? c.file : "default") << " " << (c.site ? c.site : "-"));
    ScriptedPlatform sp;
    if (c.file) sp.files.add("japan.obs", c.file);
    LongOptions o;
    o.once = true;
    if (c.site) o.site = c.site;
    if (c.picked) {
      EXPECT_EQ(parseLines(readOut(sp, "", o))["site"], c.picked);
    } else {
      EXPECT_THROW(readOut(sp, "", o), UsageError);
    }
  }
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

TEST(ReadOut, WhatTheOptionScannerWritesComesApart) {
  ScriptedPlatform sp;
  sp.console.setFrontEnd(nullptr);
  LongOptions o;
  o.once = true;
  const ReadOutText out = runReadOut(sp.platform, "-x", o);
  EXPECT_EQ(out.messages, std::vector<std::string>{"パラメーターがちがいます．"});
  EXPECT_EQ(out.values.rfind("site: ", 0), 0u);
  ScriptedPlatform clean;
  clean.console.setFrontEnd(nullptr);
  EXPECT_TRUE(runReadOut(clean.platform, "-n", o).messages.empty());
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

// A table long enough to go out in several pieces, with the finder's fields that are
// appended to each row: every row has the header's fields, and a row far into the table
// is the one-instant read-out at its instant.
TEST(ReadOut, ALongTableKeepsEveryRowWhole) {
  for (const bool json : {false, true}) {
    ScriptedPlatform sp;
    LongOptions o;
    o.table = TableRequest{{{2026, 12, 21, 18, 0, 0}, false}, {{2026, 12, 22, 0, 0, 0}, false}, 1};
    o.once = true;
    o.json = json;
    o.reticle = "clock";
    o.reticleGiven = true;
    const std::string out = readOut(sp, "", o);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 361u + (json ? 0 : 1));
    const auto fields = [](const std::string& line) { return std::count(line.begin(), line.end(), ','); };
    for (const std::string& line : lines) ASSERT_EQ(fields(line), fields(lines.front())) << line;
    ScriptedPlatform one;
    LongOptions at = onceAt({2026, 12, 21, 23, 0, 0});
    at.site.reset();
    at.json = true;
    at.reticle = "clock";
    at.reticleGiven = true;
    if (json) {
      EXPECT_EQ(lines[300] + "\n", readOut(one, "", at));
    } else {
      EXPECT_NE(lines[301].find(",2026-12-21T23:00:00+09:00,"), std::string::npos) << lines[301];
    }
  }
}

// Texts that JSON must escape and CSV must quote.
TEST(ReadOut, TextsAreEscapedAndQuoted) {
  struct {
    const char* text;
    const char* json;
    const char* csv;
  } cases[] = {
      {"plain", "\"plain\"", "plain"},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\"", "\"say \"\"hi\"\"\""},
      {"back\\slash", "\"back\\\\slash\"", "back\\slash"},
      {"tab\there\n", "\"tab\\u0009here\\u000a\"", "\"tab\there\n\""},
      {"", "\"\"", ""},
  };
  for (const auto& c : cases) {
    const ReadOutRecord record = {{"site", std::string(c.text), false}, {"n", 1.5, true}};
    EXPECT_EQ(asJson(record), std::string("{\"site\": ") + c.json + ", \"n\": 1.5}\n") << c.text;
    EXPECT_EQ(asCsvRow(record), std::string(c.csv) + ",1.5\n") << c.text;
  }
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

// The numbers' texts kept from the row before are those of the row's own numbers.
TEST(ReadOut, NumbersKeptFromRowToRowAreTheRowsOwn) {
  NumberTexts numbers;
  const double values[] = {1.5, 1.5, 2.25, 0.0, -0.0, 0.1, 0.1f};
  for (const double v : values) {
    const ReadOutRecord record = {{"n", v, true}, {"m", 7.0, true}};
    std::string row, json;
    appendCsvRow(row, record, &numbers);
    appendJson(json, record, &numbers);
    EXPECT_EQ(row, asCsvRow(record)) << v;
    EXPECT_EQ(json, asJson(record)) << v;
  }
}

}  // namespace
}  // namespace kov::test
