#include <string>

#include <gtest/gtest.h>

#include "lang/Catalogue.h"
#include "machine/ShiftJis.h"

namespace kov {
namespace {

// The cells a text takes on the screen: one a byte of its Shift-JIS form (a half-width
// character is one byte, a full-width one two).
std::size_t cells(std::string_view utf8) { return shiftJisBytes(utf8).size(); }

TEST(Catalogue, JapaneseIsTheMsgidItself) {
  const Catalogue japanese = Catalogue::of(Language::japanese);
  EXPECT_EQ(japanese.language(), Language::japanese);
  EXPECT_EQ(japanese.tr("観測地点名"), "観測地点名");
  EXPECT_TRUE(japanese.entries().empty());
}

TEST(Catalogue, LooksUpTheTranslationAndKeepsAnUnknownMsgid) {
  const CatalogueEntry entries[] = {{"経度", "Lon."}, {"緯度", "Lat."}, {"離角", "Pdst"}};  // sorted by bytes
  const Catalogue c(Language::english, entries);
  EXPECT_EQ(c.tr("緯度"), "Lat.");
  EXPECT_EQ(c.tr("経度"), "Lon.");
  EXPECT_EQ(c.tr("離角"), "Pdst");
  EXPECT_EQ(c.tr("標高"), "標高");
  EXPECT_EQ(c.tr(""), "");
}

TEST(Catalogue, EnglishIsCompiledSortedAndNonEmpty) {
  const Catalogue english = Catalogue::of(Language::english);
  ASSERT_FALSE(english.entries().empty());
  for (std::size_t i = 1; i < english.entries().size(); ++i)
    EXPECT_LT(english.entries()[i - 1].msgid, english.entries()[i].msgid);
  for (const CatalogueEntry& e : english.entries()) EXPECT_EQ(english.tr(e.msgid), e.text);
}

// Every English text takes exactly the cells of its Japanese: nothing spills over what
// stands beside it, nothing of the Japanese is left standing, and every character has a
// form on the screen.
TEST(Catalogue, EveryEnglishTextFitsTheCellsOfItsJapanese) {
  for (const CatalogueEntry& e : Catalogue::of(Language::english).entries()) {
    EXPECT_EQ(cells(e.text), cells(e.msgid)) << "msgid \"" << e.msgid << "\" msgstr \"" << e.text << "\"";
    EXPECT_EQ(utf8FromSjis(shiftJisBytes(e.text)), e.text)
        << "a character without a screen form in \"" << e.text << "\"";
    EXPECT_EQ(std::string(e.text).find_first_of("\n\t\r"), std::string::npos) << e.text;
  }
}

}  // namespace
}  // namespace kov
