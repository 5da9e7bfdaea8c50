#include "control/ConfigFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

TEST(ConfigFile, OneLongOptionALineAndComments) {
  EXPECT_EQ(configArguments("# my mount\nsite=Paris\r\n\n  precise  \nzone=Europe/Paris\n#at=x\nfile=/home/me/my sites.obs",
                            "kov.conf"),
            (Args{"--site=Paris", "--precise", "--zone=Europe/Paris", "--file=/home/me/my sites.obs"}));
  EXPECT_EQ(configArguments("", "kov.conf"), Args{});
}

TEST(ConfigFile, ABadLineNamesTheFileAndTheLine) {
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"site=1\nfrobnicate\n", "kov.conf:2: unknown option --frobnicate"},
      {"\n\n--precise\n", "kov.conf:3: write the option without its dashes"},
      {"at=soon\n", "kov.conf:1: --at: 'soon' is not a time"},
      {"precise=yes\n", "kov.conf:1: --precise takes no value"},
      {"no-config\n", "kov.conf:1: no-config belongs on the command line"},
      {"-d\n", "kov.conf:1: write the option without its dashes"},
      {"=x\n", "kov.conf:1: a line must start"},
  };
  for (const auto& c : cases) {
    try {
      configArguments(c.text, "kov.conf");
      ADD_FAILURE() << c.text;
    } catch (const LongOptionError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(ConfigFile, TheCommandLineWinsAndNoConfigLeavesTheFileUnread) {
  const std::string dir = testing::TempDir() + "/kovconf";
  std::system(("mkdir -p '" + dir + "/kov'").c_str());
  std::ofstream(dir + "/kov/kov.conf") << "site=Paris\nprecise\n";
  MapEnvironment env;
  env.values["XDG_CONFIG_HOME"] = dir;
  Args args{"--site=Quito", "-n"};
  Args all = withConfigFile(args, env);
  EXPECT_EQ(all, (Args{"--site=Paris", "--precise", "--site=Quito", "-n"}));
  const LongOptions options = takeLongOptions(all);
  EXPECT_EQ(options.site, "Quito");
  EXPECT_TRUE(options.precise);
  EXPECT_EQ(all, Args{"-n"});
  EXPECT_EQ(withConfigFile(Args{"--no-config"}, env), Args{"--no-config"});
  EXPECT_TRUE(takeLongOptions(args = {"--no-config"}).noConfig);
  env.values["XDG_CONFIG_HOME"] = dir + "/none";
  EXPECT_EQ(withConfigFile(Args{"-n"}, env), Args{"-n"});
  // A folder where the file should be: told, not passed over.
  std::system(("mkdir -p '" + dir + "/folder/kov/kov.conf'").c_str());
  env.values["XDG_CONFIG_HOME"] = dir + "/folder";
  EXPECT_THROW(withConfigFile(Args{}, env), LongOptionError);
}

}  // namespace
}  // namespace kov::test
