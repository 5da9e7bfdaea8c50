#include <vector>

#include <gtest/gtest.h>

#include "machine/ShiftJis.h"
#include "display/Templates.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

struct Case {
  const char* name;
  const char* tmpl;  // UTF-8
  std::vector<FormatItem> items;
  const char* expected;  // UTF-8
};

// Text items are given as UTF-8 too.
std::string formatted(const Case& c) {
  std::vector<FormatItem> items = c.items;
  for (FormatItem& item : items)
    if (item.isText) item.text = shiftJisBytes(item.text);
  return utf8FromSjis(formatTemplate(shiftJisBytes(c.tmpl), items));
}

TEST(Templates, EveryTemplateOfTheScreensWritesItsFieldsToTheCharacter) {
  const std::vector<Case> cases = {
      {"clock", "## : ## : ##", {9, 5, 3}, " 9 :  5 :  3"},
      {"clock of whole singles", "## : ## : ##", {9.0f, 5.0f, 3.0f}, " 9 :  5 :  3"},
      {"hour", "## h ## m ## s", {6, 41, 7}, " 6 h 41 m  7 s"},
      {"angle", "  ### ﾟ ## ' ## \"", {140, 15, 29}, "  140 ﾟ 15 ' 29 \""},
      {"elevation", "     #### m", {1580}, "     1580 m"},
      {"site angle", " ! ###ﾟ ##' ##\"", {"E", 140, 15, 29}, " E 140ﾟ 15' 29\""},
      {"distance rounds up", "  ##.# '", {42.46f}, "  42.5 '"},
      {"date", "#### / ## / ##", {1992.0f, 9.0f, 21.0f}, "1992 /  9 / 21"},
      {"list number", "###", {7}, "  7"},
      {"negative", "###", {-5}, " -5"},
      {"negative too wide", "##", {-12}, "%-12"},
      {"too wide", "##", {123}, "%123"},
      {"too wide after rounding", "##.#", {100.04f}, "%100.0"},
      {"rounds into the units", "##.#", {7.96f}, " 8.0"},
      {"zero", "##", {0}, " 0"},
      {"zero with decimals", "##.#", {0.0f}, " 0.0"},
      {"integer with decimals", "##.#", {5}, " 5.0"},
      {"half away from zero", "##", {2.5f}, " 3"},
      {"negative half away from zero", "###", {-2.5f}, " -3"},
      {"negative rounded to zero has no sign", "##.#", {-0.04f}, " 0.0"},
      {"below one", "##.#", {0.25f}, " 0.3"},
      {"empty text", "!", {""}, " "},
      {"first character only", "[!]", {"West"}, "[W]"},
      {"double-byte first character", "!", {"東経"}, "東"},
      {"double-byte literals stand", "経度 ### 度", {35}, "経度  35 度"},
      {"template restarts for the items left", "###", {1, 22, 333}, "  1 22333"},
      {"restart writes the leading literals again", "<##>", {1, 2}, "< 1>< 2>"},
      {"literals up to the next field only", "## : ## : ##", {9}, " 9 : "},
      {"too wide moves the rest right", "## h ## m", {100, 5}, "%100 h  5 m"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatted(c), c.expected) << c.name;
}

TEST(Templates, NoFieldOrNoItemNeverLoops) {
  EXPECT_EQ(utf8FromSjis(formatTemplate(shiftJisBytes("abc"), std::vector<FormatItem>{1, 2})), "abc");
  EXPECT_EQ(formatTemplate(shiftJisBytes("###"), std::vector<FormatItem>{}), "");
}

TEST(Templates, DegreeSignIsTheHalfWidthByte) {
  const std::string out = formatTemplate(shiftJisBytes(" ###ﾟ ##"), std::vector<FormatItem>{35, 40});
  EXPECT_EQ(out, std::string("  35\xDF 40"));
}

TEST(Templates, WriteFormattedWritesAtTheCursorWithoutLineEnd) {
  ScriptedPlatform sp;
  sp.console.setCursor(12, 55);
  writeFormatted(sp.console, makeTemplates().angle, {140, 15, 29});
  EXPECT_EQ(textAt(sp.console, 12, 55, 17), "  140 ﾟ 15 ' 29 \"");
  EXPECT_EQ(sp.console.text().cursorRow, 12);
  EXPECT_EQ(sp.console.text().cursorColumn, 72);
}

TEST(Templates, SharedTemplates) {
  const Templates t = makeTemplates();
  EXPECT_EQ(t.clock, "## : ## : ##");
  EXPECT_EQ(t.hour, "## h ## m ## s");
  EXPECT_EQ(t.angle, std::string("  ### \xDF ## ' ## \""));
  EXPECT_EQ(t.angle.size(), 17u);
}

TEST(Templates, FullWidthConversion) {
  EXPECT_EQ(utf8FromSjis(toFullWidth("+9")), "＋９");
  EXPECT_EQ(utf8FromSjis(toFullWidth("-5")), "－５");
  EXPECT_EQ(toFullWidth(" 0"), std::string("\x81\x40\x82\x4F"));
  EXPECT_EQ(utf8FromSjis(toFullWidth("0123456789")), "０１２３４５６７８９");
  EXPECT_EQ(utf8FromSjis(toFullWidth("Az(.)")), "Ａｚ（．）");
  EXPECT_EQ(utf8FromSjis(toFullWidth(shiftJisBytes("時差+1ｱ"))), "時差＋１ア");
}

TEST(Templates, IntegerTextAndTrimLeft) {
  EXPECT_EQ(integerText(9), " 9");
  EXPECT_EQ(integerText(0), " 0");
  EXPECT_EQ(integerText(-5), "-5");
  EXPECT_EQ(integerText(-32768), "-32768");
  EXPECT_EQ(trimLeft(" 9"), "9");
  EXPECT_EQ(trimLeft(std::string("\x81\x40 \x81\x40x y", 8)), "x y");
  EXPECT_EQ(trimLeft("   "), "");
  EXPECT_EQ(trimLeft(std::string("\x81", 1)), std::string("\x81", 1));
}

}  // namespace
}  // namespace kov::test
