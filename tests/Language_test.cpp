#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lang/Language.h"
#include "control/LongOptions.h"

namespace kov {
namespace {

constexpr Language ja = Language::japanese;
constexpr Language en = Language::english;

struct Case {
  LocaleVariables variables;
  Language expected;
};

TEST(Language, FirstSetVariableDecides) {
  const Case cases[] = {
      {{}, ja},                                      // none set
      {{"", "", "", "ja_JP.UTF-8"}, ja},
      {{"", "", "", "ja_JP.eucJP"}, ja},
      {{"", "", "", "ja"}, ja},
      {{"", "", "", "C"}, ja},
      {{"", "", "", "C.UTF-8"}, ja},
      {{"", "", "", "POSIX"}, ja},
      {{"", "", "", "en_GB.UTF-8"}, en},             // decided without the locale installed
      {{"", "", "", "de_DE@euro"}, en},
      {{"", "", "", "java"}, en},                    // "ja" is a language, not a prefix
      {{"", "", "en_US.UTF-8", "ja_JP.UTF-8"}, en},  // LC_MESSAGES before LANG
      {{"", "C", "en_US.UTF-8", "en_US.UTF-8"}, ja}, // LC_ALL before LC_MESSAGES
      {{"en_GB:ja", "ja_JP.UTF-8", "", ""}, en},     // LANGUAGE first, its first member
      {{"ja:en", "", "", "en_GB.UTF-8"}, ja},
      {{":fr", "", "", "ja_JP.UTF-8"}, en},          // an empty member is skipped
      {{":", "", "", "en_AU.UTF-8"}, en},            // a list of empty members is unset
      {{":", "", "", "ja_JP.UTF-8"}, ja},
  };
  for (const Case& c : cases)
    EXPECT_EQ(languageFromVariables(c.variables), c.expected)
        << "LANGUAGE=" << c.variables.language << " LC_ALL=" << c.variables.lcAll
        << " LC_MESSAGES=" << c.variables.lcMessages << " LANG=" << c.variables.lang;
}

TEST(Language, TheOptionWinsBothWays) {
  EXPECT_EQ(chooseLanguage(en, {"", "", "", "ja_JP.UTF-8"}), en);
  EXPECT_EQ(chooseLanguage(ja, {"en_US", "en_US.UTF-8", "", "en_US.UTF-8"}), ja);
  EXPECT_EQ(chooseLanguage(std::nullopt, {"", "", "", "en_US.UTF-8"}), en);
}

TEST(Language, LongOptionTakesJaAndEnOnly) {
  std::vector<std::string> args{"-n", "--lang=en"};
  EXPECT_EQ(takeLongOptions(args).lang, en);
  EXPECT_EQ(args, std::vector<std::string>{"-n"});
  args = {"--lang=ja"};
  EXPECT_EQ(takeLongOptions(args).lang, ja);
  args = {};
  EXPECT_EQ(takeLongOptions(args).lang, std::nullopt);
  for (const char* bad : {"--lang=EN", "--lang=fr", "--lang=", "--lang", "--lang=en_GB"}) {
    args = {bad};
    EXPECT_THROW(takeLongOptions(args), LongOptionError) << bad;
  }
}

}  // namespace
}  // namespace kov
