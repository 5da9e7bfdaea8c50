#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/LongOptions.h"

namespace kov {
namespace {

LongOptions take(std::vector<std::string> args, std::vector<std::string>* rest = nullptr) {
  LongOptions options = takeLongOptions(args);
  if (rest) *rest = args;
  return options;
}

TEST(LongOptions, TakenOutSoTheShortOptionsStayInOrder) {
  std::vector<std::string> rest;
  const LongOptions o =
      take({"-n", "--at=2026-12-21 03:47", "-s3", "--site=Quito", "--once", "--json", "/r", "--"}, &rest);
  EXPECT_EQ(rest, (std::vector<std::string>{"-n", "-s3", "/r", "--"}));
  ASSERT_TRUE(o.at);
  EXPECT_EQ(o.at->time, (CivilTime{2026, 12, 21, 3, 47, 0}));
  EXPECT_FALSE(o.at->universal);
  EXPECT_EQ(o.site, "Quito");
  EXPECT_TRUE(o.once && o.json && o.readOut());
  EXPECT_FALSE(o.help || o.version || o.clockLocal || o.precise || o.night || o.forceTerminal || o.serve);
}

TEST(LongOptions, EveryFlagAndValue) {
  const LongOptions o = take({"--help", "--version", "--clock=local", "--precise", "--night", "--force-terminal",
                              "--serve=[::1]:9000"});
  EXPECT_TRUE(o.help && o.version && o.clockLocal && o.precise && o.night && o.forceTerminal && o.serve);
  EXPECT_EQ(o.serveAddress, "::1");
  EXPECT_EQ(o.servePort, 9000);
  EXPECT_FALSE(o.readOut());

  const LongOptions plain = take({"--serve"});
  EXPECT_TRUE(plain.serve);
  EXPECT_EQ(plain.serveAddress, "127.0.0.1");
  EXPECT_EQ(plain.servePort, 8025);
  EXPECT_EQ(take({"--serve=127.0.0.2:80"}).serveAddress, "127.0.0.2");
}

TEST(LongOptions, TimesInZoneTimeAndUt) {
  struct Case {
    const char* text;
    CivilTime time;
    bool universal;
  };
  const Case cases[] = {
      {"2026-12-21 03:47", {2026, 12, 21, 3, 47, 0}, false},
      {"2026-12-21 03:47:09Z", {2026, 12, 21, 3, 47, 9}, true},
      {"2024-02-29T23:59:59", {2024, 2, 29, 23, 59, 59}, false},
      {"1980-01-01 00:00z", {1980, 1, 1, 0, 0, 0}, true},
      {"2100-12-31 23:59", {2100, 12, 31, 23, 59, 0}, false},
  };
  for (const Case& c : cases) {
    const auto r = parseTimeRequest(c.text);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->time, c.time) << c.text;
    EXPECT_EQ(r->universal, c.universal) << c.text;
  }
  for (const char* bad : {"", "2026-12-21", "2026-12-21 3:47", "2026-13-01 00:00", "2025-02-29 00:00",
                          "2026-12-21 24:00", "2026-12-21 23:60", "2026-12-21 23:59:60", "2026-12-21 03:47ZZ",
                          "2026-12-21 03:47 ", "1899-12-31 23:59", "2200-01-01 00:00"})
    EXPECT_FALSE(parseTimeRequest(bad)) << bad;
}

TEST(LongOptions, TableImpliesOnce) {
  const LongOptions o = take({"--table=2026-12-21 18:00, 2026-12-22 06:00 ,30"});
  ASSERT_TRUE(o.table);
  EXPECT_TRUE(o.once && o.readOut());
  EXPECT_EQ(o.table->from.time, (CivilTime{2026, 12, 21, 18, 0, 0}));
  EXPECT_EQ(o.table->to.time, (CivilTime{2026, 12, 22, 6, 0, 0}));
  EXPECT_EQ(o.table->stepMinutes, 30);
}

TEST(LongOptions, BadOptionsAreOneLineErrors) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"},
      {"--once=yes"},
      {"--at"},
      {"--at="},
      {"--at=tomorrow"},
      {"--site="},
      {"--clock=sundial"},
      {"--table=2026-12-21 18:00,2026-12-22 06:00"},
      {"--table=2026-12-21 18:00,2026-12-22 06:00,0"},
      {"--table=2026-12-21 18:00,2026-12-22 06:00,x"},
      {"--table=2026-12-22 18:00,2026-12-21 06:00,10"},
      {"--table=2026-12-21 18:00Z,2026-12-22 06:00,10"},
      {"--serve=:8080"},
      {"--serve=8025x"},
      {"--serve=127.0.0.1:0"},
      {"--serve=127.0.0.1:65536"},
      {"--at=2026-12-21 03:47", "--table=2026-12-21 18:00,2026-12-22 06:00,10"},
      {"--at=2026-12-21 03:47", "--clock=local"},
      {"--new\nline"},
      {"--at=2026-12-21\n03:47"},
  };
  for (const auto& args : bad) {
    try {
      take(args);
      ADD_FAILURE() << args.front() << " was taken";
    } catch (const LongOptionError& e) {
      const std::string message = e.what();
      EXPECT_FALSE(message.empty());
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(LongOptions, HelpNamesEveryOption) {
  const std::string help = longOptionsHelp();
  for (const char* name : {"-d", "-n", "-r", "-t", "-s", "-f", "-h", "-?", "--clock=local", "--at=", "--site=",
                           "--once", "--json", "--table=", "--precise", "--night", "--force-terminal", "--serve",
                           "--help", "--version"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
  EXPECT_EQ(versionText().rfind("kov 1.41\n", 0), 0u);
}

// The man page documents the long options in OPTIONS, BROWSER VIEW and ALIGNMENT, each named
// on a roff line of its own (.B, .BI, .BR): exactly the options the scanner takes, and
// --help shows each of them.
TEST(LongOptions, TheManPageAndHelpListTheScannersOptions) {
  std::ifstream file(KOV_SOURCE_DIR "/docs/kov.1");
  std::stringstream page;
  page << file.rdbuf();
  const std::string text = page.str();
  const std::size_t from = text.find("\n.SH OPTIONS"), to = text.find("\n.SH ENVIRONMENT");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  std::set<std::string> documented;
  std::istringstream lines(text.substr(from, to - from));
  const std::regex option(R"(\\-\\-([a-z]+(\\-[a-z]+)*))");
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".B", 0) != 0) continue;
    for (std::sregex_iterator m(line.begin(), line.end(), option), end; m != end; ++m)
      documented.insert(std::regex_replace((*m)[1].str(), std::regex(R"(\\)"), ""));
  }
  std::set<std::string> scanned;
  const std::string help = longOptionsHelp();
  for (std::string_view name : longOptionNames()) {
    scanned.emplace(name);
    EXPECT_NE(help.find("  --" + std::string(name)), std::string::npos) << name << " is not in --help";
  }
  EXPECT_EQ(documented, scanned);
}

}  // namespace
}  // namespace kov
