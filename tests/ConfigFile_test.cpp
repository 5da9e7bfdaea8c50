#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/ConfigFile.h"
#include "control/LongOptions.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

using Args = std::vector<std::string>;

TEST(ConfigFile, WhereItIs) {
  MapEnvironment env;
  EXPECT_EQ(configFilePath(env), "");
  env.values["HOME"] = "/home/me";
  EXPECT_EQ(configFilePath(env), "/home/me/.config/kov/kov.conf");
  env.values["XDG_CONFIG_HOME"] = "relative";  // not an absolute path: not taken
  EXPECT_EQ(configFilePath(env), "/home/me/.config/kov/kov.conf");
  env.values["XDG_CONFIG_HOME"] = "/etc/me";
  EXPECT_EQ(configFilePath(env), "/etc/me/kov/kov.conf");
}

TEST(ConfigFile, OneLongOptionALineAsPeopleWriteIt) {
  EXPECT_EQ(configArguments("# my mount\nsite=Paris\r\n\n  precise  \nzone=Europe/Paris\n#at=x\nfile=/home/me/my sites.obs",
                            "kov.conf"),
            (Args{"--site=Paris", "--precise", "--zone=Europe/Paris", "--file=/home/me/my sites.obs"}));
  EXPECT_EQ(configArguments("", "kov.conf"), Args{});
  // A byte-order mark, blanks around '=', a path from the home folder.
  EXPECT_EQ(configArguments("\xEF\xBB\xBFsite = -33.87 151.21\r\nzone\t=\tAustralia/Sydney\nfile = ~/my.obs\n"
                            "reticle= clock\n",
                            "kov.conf", "/home/me"),
            (Args{"--site=-33.87 151.21", "--zone=Australia/Sydney", "--file=/home/me/my.obs", "--reticle=clock"}));
  EXPECT_EQ(configArguments("file=~/my.obs\nsite=~/x\n", "kov.conf"), (Args{"--file=~/my.obs", "--site=~/x"}));
}

TEST(ConfigFile, ABadLineNamesTheFileAndTheLine) {
  struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"site=1\nfrobnicate\n", "kov.conf:2: unknown option --frobnicate"},
      {"\n\n--precise\n", "kov.conf:3: write the option without its dashes"},
      {"at=soon\n", "kov.conf:1: at makes a one-shot run"},
      {"precise=yes\n", "kov.conf:1: --precise takes no value"},
      {"no-config\n", "kov.conf:1: no-config belongs on the command line"},
      {"-d\n", "kov.conf:1: write the option without its dashes"},
      {"=x\n", "kov.conf:1: a line must start"},
      {"site=1\nonce\n", "kov.conf:2: once makes a one-shot run and belongs on the command line"},
      {"json\n", "kov.conf:1: json makes a one-shot run"},
      {"table = 2026-01-01 00:00,2026-01-02 00:00,60\n", "kov.conf:1: table makes a one-shot run"},
      {"help\n", "kov.conf:1: help makes a one-shot run"},
      {"version\n", "kov.conf:1: version makes a one-shot run"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFsite=1\n", "kov.conf:1: unknown option --\xEF\xBB\xBFsite"},
      {"-" + std::string(1 << 20, 'x') + "\n", "kov.conf:1: write the option without its dashes ('-xxx"},
      {"zone=" + std::string(1 << 20, 'x') + "\n", "kov.conf:1: --zone: 'xxx"},
  };
  for (const auto& c : cases) {
    try {
      configArguments(c.text, "kov.conf");
      ADD_FAILURE() << c.text;
    } catch (const LongOptionError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      EXPECT_LT(std::string(e.what()).size(), 400u);  // a value of megabytes told by its start
    }
  }
}

TEST(ConfigFile, TheCommandLineWinsAndNoConfigLeavesTheFileUnread) {
  const std::string dir = testing::TempDir() + "/kovconf";
  std::system(("mkdir -p '" + dir + "/kov'").c_str());
  std::ofstream(dir + "/kov/kov.conf") << "site=Paris\nprecise\n";
  MapEnvironment env;
  env.values["XDG_CONFIG_HOME"] = dir;
  EXPECT_EQ(configFileArguments(Args{"-n"}, env), (Args{"--site=Paris", "--precise"}));
  Args args{"--site=Quito", "-n"};
  const LongOptions options = takeOptionsWithConfigFile(args, env);
  EXPECT_EQ(options.site, "Quito");
  EXPECT_TRUE(options.precise);
  EXPECT_EQ(args, Args{"-n"});
  EXPECT_EQ(configFileArguments(Args{"--no-config"}, env), Args{});
  EXPECT_TRUE(takeLongOptions(args = {"--no-config"}).noConfig);
  env.values["XDG_CONFIG_HOME"] = dir + "/none";
  EXPECT_EQ(configFileArguments(Args{"-n"}, env), Args{});
  // A folder where the file should be: told, not passed over.
  std::system(("mkdir -p '" + dir + "/folder/kov/kov.conf'").c_str());
  env.values["XDG_CONFIG_HOME"] = dir + "/folder";
  EXPECT_THROW(configFileArguments(Args{}, env), LongOptionError);
}

// A command-line option takes back the file's options that conflict with it; the same
// two options on the command line alone are refused, naming both.
TEST(ConfigFile, ACommandLineOptionReplacesTheFilesConflictingOnes) {
  struct {
    Args file, command;
    const char* check;
  } cases[] = {
      {{"--zone=Europe/London"}, {"--clock=local"}, "clock local, no zone"},
      {{"--clock=local"}, {"--zone=Europe/London"}, "zone, clock not local"},
      {{"--clock=local"}, {"--at=2026-03-29 00:30"}, "at, clock not local"},
      {{"--serve=8080"}, {"--once"}, "once, no serve"},
      {{"--serve"}, {"--json"}, "once, no serve"},
      {{"--serve"}, {"--table=2026-01-01 00:00,2026-01-01 01:00,30"}, "once, no serve"},
      {{"--camera-scale=43", "--solve-time=5"}, {}, "no camera settings"},
      {{"--camera-scale=43"}, {"--align", "frame.fits"}, "camera settings kept"},
  };
  for (const auto& c : cases) {
    Args args = c.command;
    const LongOptions o = takeLongOptions(args, c.file);
    const std::string check = c.check;
    if (check == "clock local, no zone") EXPECT_TRUE(o.clockLocal && !o.zone);
    if (check == "zone, clock not local") EXPECT_TRUE(!o.clockLocal && o.zone == "Europe/London");
    if (check == "at, clock not local") EXPECT_TRUE(!o.clockLocal && o.at);
    if (check == "once, no serve") EXPECT_TRUE(o.once && !o.serve && o.servePort == 8025);
    if (check == "no camera settings") EXPECT_TRUE(o.align.scale() == 0 && o.align.solveSeconds == 20);
    if (check == "camera settings kept") EXPECT_TRUE(o.align.on && o.align.scale() == 43);
  }
  struct {
    Args both;
    const char* message;
  } refused[] = {
      {{"--zone=Europe/London", "--clock=local"}, "--zone and --clock=local cannot be used together"},
      {{"--once", "--serve"}, "--serve and --once cannot be used together"},
      {{"--serve=8080", "--json"}, "--serve and --json cannot be used together"},
      {{"--at=2026-03-29 00:30", "--clock=local"}, "--at and --clock=local cannot be used together"},
  };
  for (const auto& r : refused) {
    Args args = r.both;
    try {
      takeLongOptions(args, {"--precise"});
      ADD_FAILURE() << r.message;
    } catch (const LongOptionError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(r.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace kov::test
