// The screens in English, compared with golden screens (tests/golden/en-*.txt, 25 rows of
// 80 cells as UTF-8), and the Japanese screens unchanged for every locale that means Japanese.
// KOV_UPDATE_GOLDEN=1 writes the golden files from the screens instead (look at the diff).
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lang/Catalogue.h"
#include "machine/Keyboard.h"
#include "display/ScreenSetUp.h"
#include "control/LongOptions.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

const char* const kSites =
    "Greenwich,0.0015W,51.4769N,46,+00.00\r\n"
    "Paris,2.3364E,48.8363N,67,+01.00\r\n"
    "Sydney,151.2093E,33.8688S,40,+10.00\r\n";

struct Screens {
  ScriptedPlatform sp;
  int status = 0;
  explicit Screens(const char* lang) {
    if (lang) sp.environment.values["LANG"] = lang;
  }
  // Runs to the given refresh (or to the end of the program) and keeps the screen.
  std::string screen(std::string_view tail, long refreshes, const LongOptions& options = {}) {
    sp.frontEnd.refreshLimit = refreshes;
    status = runScripted(sp, tail, options);
    return screenText(sp.console);
  }
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void expectGolden(const std::string& screen, const std::string& name) {
  const std::string path = std::string(KOV_SOURCE_DIR) + "/tests/golden/" + name + ".txt";
  if (const char* update = std::getenv("KOV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << screen << '\n';
    return;
  }
  const std::vector<std::string> want = lines(readFile(path)), got = lines(screen);
  ASSERT_FALSE(want.empty()) << path << " is missing";
  std::string diff;
  for (std::size_t r = 0; r < std::max(want.size(), got.size()); ++r) {
    const std::string w = r < want.size() ? want[r] : "", g = r < got.size() ? got[r] : "";
    if (w != g) diff += "row " + std::to_string(r + 1) + "\n  want |" + w + "|\n  got  |" + g + "|\n";
  }
  EXPECT_TRUE(diff.empty()) << name << ":\n" << diff;
}

TEST(LanguageScreens, EnglishNumbersOnlyPanel) {
  Screens r("en_GB.UTF-8");
  LongOptions at;
  at.at = TimeRequest{CivilTime{2026, 12, 20, 22, 0, 0}, false};
  at.precise = true;
  expectGolden(r.screen("-n -r", 4, at), "en-numbers-only");
}

TEST(LanguageScreens, EnglishGraphicPanelSouthern) {
  Screens r("en_GB.UTF-8");
  r.sp.files.add("japan.obs", kSites);
  LongOptions options;
  options.site = "Sydney";
  options.precise = true;
  expectGolden(r.screen("-r", 4, options), "en-graphic-south");
}

TEST(LanguageScreens, EnglishGraphicPanelWestern) {
  Screens r(nullptr);
  r.sp.files.add("japan.obs", kSites);
  LongOptions options;
  options.site = "1";
  options.lang = Language::english;
  expectGolden(r.screen("", 4, options), "en-graphic-west");
}

TEST(LanguageScreens, EnglishSelectionScreen) {
  Screens r("en_GB.UTF-8");
  r.sp.files.add("japan.obs", kSites);
  r.sp.frontEnd.onRefresh = [](Console& console, long n) {
    if (n == 1) tapKey(console, scan::down);
  };
  expectGolden(r.screen("", 3), "en-selection");
}

TEST(LanguageScreens, EnglishUsageScreenAndTitle) {
  Screens usage("en_GB.UTF-8");
  expectGolden(usage.screen("-h", 100), "en-usage");
  EXPECT_EQ(usage.status, 0);

  const Catalogue english = Catalogue::of(Language::english);
  ScriptedPlatform colour, monochrome;
  ColourScheme scheme;
  TextColours colours;
  setUpColourScreen(colour.console, scheme, colours, english);
  setUpMonochromeScreen(monochrome.console, scheme, colours, english);
  expectGolden(screenText(colour.console), "en-title");
  expectGolden(screenText(monochrome.console), "en-title-monochrome");
}

// With none of the new options and a Japanese, C or unset locale, the screens are those
// of the original, whatever else the environment says; --lang=ja wins over an English one.
TEST(LanguageScreens, JapaneseForEveryLocaleThatMeansIt) {
  const std::string japanese = Screens(nullptr).screen("-n", 4);
  ASSERT_NE(japanese.find("観測地点名"), std::string::npos);
  for (const char* lang : {"ja_JP.UTF-8", "C", "POSIX", "C.UTF-8", ""})
    EXPECT_EQ(Screens(lang).screen("-n", 4), japanese) << "LANG=" << lang;
  LongOptions ja;
  ja.lang = Language::japanese;
  EXPECT_EQ(Screens("en_GB.UTF-8").screen("-n", 4, ja), japanese);
  Screens english("de_DE.UTF-8");
  EXPECT_NE(english.screen("-n", 4).find("Site name"), std::string::npos);
}

}  // namespace
}  // namespace kov::test
