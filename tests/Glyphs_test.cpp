#include <string>

#include <gtest/gtest.h>

#include "machine/Glyphs.h"
#include "machine/ShiftJis.h"

namespace kov {
namespace {

std::uint16_t jisOf(const char* utf8) {
  const std::string s = shiftJisBytes(utf8);
  return jisFromSjis(static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[0]) << 8 | static_cast<std::uint8_t>(s[1])));
}

bool dot(const CharacterPattern& p, int x, int y) { return (p.rows[y][x / 8] & (0x80 >> (x % 8))) != 0; }

int dots(const CharacterPattern& p) {
  int n = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8 * p.widthBytes; ++x) n += dot(p, x, y);
  return n;
}

bool sameRows(const CharacterPattern& a, const CharacterPattern& b) { return a.widthBytes == b.widthBytes && a.rows == b.rows; }

TEST(Glyphs, HalfWidthCharactersHaveDotsAndBlankIsEmpty) {
  for (const std::uint16_t code : {0x8041, 0x8030, 0x807E, 0x80A1, 0x80B1, 0x80DF}) {
    const CharacterPattern p = readCharacterPattern(code);
    EXPECT_EQ(p.widthBytes, 1) << std::hex << code;
    EXPECT_GT(dots(p), 4) << std::hex << code;
    for (int y = 0; y < 16; ++y) EXPECT_EQ(p.rows[y][1], 0) << std::hex << code;
  }
  EXPECT_EQ(dots(readCharacterPattern(0x8020)), 0);
  // 'A' has its cross-bar: a full row of dots in its lower half.
  const CharacterPattern a = readCharacterPattern(0x8041);
  EXPECT_EQ(a.rows[9][0], 0x7E);
}

TEST(Glyphs, DegreeSignSitsHigh) {
  // The half-width semi-voiced mark serves as the degree sign: its dots are in the top rows.
  const CharacterPattern p = readCharacterPattern(0x80DF);
  for (int y = 8; y < 16; ++y) EXPECT_EQ(p.rows[y][0], 0);
}

TEST(Glyphs, KanjiAndKanaUseAllSixteenColumns) {
  for (const char* c : {"漢", "鬱", "コ", "ヴ", "ア"}) {
    const CharacterPattern p = readCharacterPattern(jisOf(c));
    EXPECT_EQ(p.widthBytes, 2) << c;
    bool left = false, right = false;
    for (int y = 0; y < 16; ++y) {
      left |= p.rows[y][0] != 0;
      right |= p.rows[y][1] != 0;
    }
    EXPECT_TRUE(left && right) << c;
    EXPECT_FALSE(sameRows(p, readCharacterPattern(0x7F7F))) << c;
  }
  EXPECT_EQ(dots(readCharacterPattern(0x2121)), 0);  // full-width blank
}

TEST(Glyphs, NarrowFontGlyphInFullWidthCellIsCentred) {
  // Greek capitals are 8 dots wide in the font; in a full-width cell they sit in the middle.
  const CharacterPattern p = readCharacterPattern(jisOf("Α"));
  ASSERT_GT(dots(p), 4);
  for (int y = 0; y < 16; ++y)
    for (int x : {0, 1, 2, 3, 12, 13, 14, 15}) EXPECT_FALSE(dot(p, x, y)) << x << "," << y;
}

TEST(Glyphs, UnknownCodesAndInvalidBytesGiveTheReplacement) {
  const CharacterPattern invalidFull = readCharacterPattern(0x7F7F);
  EXPECT_EQ(invalidFull.widthBytes, 2);
  EXPECT_GT(dots(invalidFull), 20);
  for (const std::uint16_t code : {0x2F21, 0x0000, 0x2120, 0x9921, 0x2C21})
    EXPECT_TRUE(sameRows(readCharacterPattern(code), invalidFull)) << std::hex << code;
  const CharacterPattern invalidHalf = readCharacterPattern(0x8085);
  EXPECT_EQ(invalidHalf.widthBytes, 1);
  EXPECT_GT(dots(invalidHalf), 10);
  for (const std::uint16_t code : {0x8000, 0x801B, 0x807F, 0x80A0, 0x80E0, 0x80FF})
    EXPECT_TRUE(sameRows(readCharacterPattern(code), invalidHalf)) << std::hex << code;
}

// The six PC-98 pieces of the title box, by their Shift-JIS codes.
struct TitlePieces {
  CharacterPattern topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
TitlePieces titlePieces() {
  auto at = [](std::uint16_t sjis) { return readCharacterPattern(jisFromSjis(sjis)); };
  return {at(0x86B1), at(0x86A3), at(0x86B5), at(0x86A5), at(0x86B9), at(0x86BD)};
}

TEST(Glyphs, TitleBoxPiecesJoinAcrossCells) {
  const TitlePieces t = titlePieces();
  // A horizontal stroke runs edge to edge, so that ━━ and ┏━ join; ┏ and ┗ reach the
  // right edge, ┓ and ┛ the left edge, on the same rows as ━.
  int strokeRows = 0;
  for (int y = 0; y < 16; ++y) {
    const bool stroke = dot(t.horizontal, 0, y);
    strokeRows += stroke;
    EXPECT_EQ(dot(t.horizontal, 15, y), stroke) << y;
    EXPECT_EQ(dot(t.topLeft, 15, y), stroke) << y;
    EXPECT_EQ(dot(t.bottomLeft, 15, y), stroke) << y;
    EXPECT_EQ(dot(t.topRight, 0, y), stroke) << y;
    EXPECT_EQ(dot(t.bottomRight, 0, y), stroke) << y;
    EXPECT_FALSE(dot(t.vertical, 0, y) || dot(t.vertical, 15, y)) << y;
  }
  EXPECT_GE(strokeRows, 2);
  EXPECT_LE(strokeRows, 3);
  // Vertical strokes run top to bottom on the same columns in ┃, ┏ (down), ┗ (up) and
  // the right-hand pieces, so that ┃ continues ┏ in the row below.
  int strokeColumns = 0;
  for (int x = 0; x < 16; ++x) {
    const bool stroke = dot(t.vertical, x, 0);
    strokeColumns += stroke;
    EXPECT_EQ(dot(t.vertical, x, 15), stroke) << x;
    EXPECT_EQ(dot(t.topLeft, x, 15), stroke) << x;
    EXPECT_EQ(dot(t.topRight, x, 15), stroke) << x;
    EXPECT_EQ(dot(t.bottomLeft, x, 0), stroke) << x;
    EXPECT_EQ(dot(t.bottomRight, x, 0), stroke) << x;
    EXPECT_FALSE(dot(t.topLeft, x, 0) || dot(t.bottomLeft, x, 15)) << x;
  }
  EXPECT_GE(strokeColumns, 2);
  EXPECT_LE(strokeColumns, 3);
  // The corner is closed: ┏ has no dot left of the vertical stroke or above the horizontal.
  for (int y = 0; y < 16; ++y) EXPECT_FALSE(dot(t.topLeft, 0, y)) << y;
}

TEST(Glyphs, BoxPiecesOfJisRowEightAreFullWidthToo) {
  // ─ (0x2821) and ━ (0x282C) run edge to edge like the title pieces.
  for (const std::uint16_t jis : {0x2821, 0x282C}) {
    const CharacterPattern p = readCharacterPattern(jis);
    bool edgeToEdge = false;
    for (int y = 0; y < 16; ++y) edgeToEdge |= dot(p, 0, y) && dot(p, 15, y);
    EXPECT_TRUE(edgeToEdge) << std::hex << jis;
  }
  EXPECT_TRUE(sameRows(readCharacterPattern(0x282C), titlePieces().horizontal));
}

}  // namespace
}  // namespace kov
