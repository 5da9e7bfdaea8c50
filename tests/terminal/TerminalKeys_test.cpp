#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/Keyboard.h"
#include "host/terminal/KeyParser.h"
#include "support/ScriptedPlatform.h"

namespace kov {

void PrintTo(const KeyStroke& k, std::ostream* os) {
  *os << "{scan 0x" << std::hex << int(k.scanCode) << " shift 0x" << int(k.shiftState) << std::dec << " typed "
      << k.typedByte << (k.interrupt ? " interrupt" : "") << (k.suspend ? " suspend" : "")
      << (k.toggleNight ? " night}" : "}");
}

namespace {

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<KeyStroke> strokes;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

KeyStroke key(std::uint8_t scanCode, std::uint8_t shift = 0, int typed = -1) { return {scanCode, shift, typed, false}; }

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, BytesOfOneReadGiveTheseStrokes) {
  KeyParser parser;
  const KeyCase& c = GetParam();
  EXPECT_EQ(parser.feed(c.bytes), c.strokes);
  EXPECT_FALSE(parser.pending());
}

const KeyCase kKeyCases[] = {
    {"QuitLetters", "qQ", {key(scan::q, 0, 'q'), key(scan::q, shiftKey::shift, 'Q')}},
    {"ReturnAsCrOrLf", "\r\n", {key(scan::ret, 0, 0x0D), key(scan::ret, 0, 0x0D)}},
    {"PageDownIsRollUp", "\x1b[6~", {key(scan::rollUp)}},
    {"PageUpIsRollDown", "\x1b[5~", {key(scan::rollDown)}},
    {"CursorKeysBothModes", "\x1b[A\x1bOA\x1b[B\x1bOB", {key(scan::up), key(scan::up), key(scan::down), key(scan::down)}},
    {"CursorWithCtrlModifier", "\x1b[1;5B", {key(scan::down, shiftKey::ctrl)}},
    {"PLetter", "pP", {key(scan::p, 0, 'p'), key(scan::p, shiftKey::shift, 'P')}},
    {"CtrlPIsTheTrapCombination", "\x10", {key(scan::p, shiftKey::ctrl)}},
    {"LettersToPc98Codes", "wazm", {key(0x11, 0, 'w'), key(0x1D, 0, 'a'), key(0x29, 0, 'z'), key(0x2F, 0, 'm')}},
    {"DigitsAndSpace", "190 ", {key(0x01, 0, '1'), key(0x09, 0, '9'), key(0x0A, 0, '0'), key(0x34, 0, ' ')}},
    {"TwoEscapesAreTwoEscKeys", "\x1b\x1b[A", {key(scan::esc), key(scan::up)}},
    {"AltLetterIsGrph", "\x1bq", {key(scan::q, shiftKey::grph)}},
    {"UnknownSequencesSkippedWhole", "\x1b[99~\x1b[?1;2c\x1b]0;title\x07q", {key(scan::q, 0, 'q')}},
    {"FocusAndMouseLikeFinalsIgnored", "\x1b[I\x1b[O", {}},
    {"Utf8CharactersHaveNoKey", "\xE3\x81\x82q", {key(scan::q, 0, 'q')}},
    {"InvalidBytesIgnored", std::string("\x80\xFF\xC3q", 4), {key(scan::q, 0, 'q')}},
    {"CtrlCInterrupts", "\x03", {KeyStroke{.interrupt = true}}},
    {"CtrlZSuspends", "\x1a", {KeyStroke{.suspend = true}}},
    // F9 as xterm, tmux and the Linux console send it, with or without modifiers.
    {"F9TogglesNight", "\x1b[20~\x1b[20;2~", {KeyStroke{.toggleNight = true}, KeyStroke{.toggleNight = true}}},
    {"OtherFunctionKeysAreKeys", "\x1b[19~\x1b[21~", {key(0x62 + 7), key(0x62 + 9)}},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyParser, LoneEscWaitsThenIsTheEscKey) {
  KeyParser parser;
  EXPECT_TRUE(parser.feed("\x1b").empty());
  EXPECT_TRUE(parser.pending());
  EXPECT_EQ(parser.timeout(), std::vector<KeyStroke>{key(scan::esc)});
  EXPECT_FALSE(parser.pending());
}

TEST(KeyParser, SequenceSplitAcrossReadsIsOneKey) {
  KeyParser parser;
  EXPECT_TRUE(parser.feed("\x1b[").empty());
  EXPECT_TRUE(parser.feed("6").empty());
  EXPECT_EQ(parser.feed("~q"), (std::vector<KeyStroke>{key(scan::rollUp), key(scan::q, 0, 'q')}));
}

TEST(KeyParser, CutOffSequenceIsDroppedOnTimeout) {
  KeyParser parser;
  EXPECT_TRUE(parser.feed("\x1b[1;").empty());
  EXPECT_TRUE(parser.timeout().empty());
  EXPECT_EQ(parser.feed("A"), std::vector<KeyStroke>{key(0x1D, shiftKey::shift, 'A')});
}

TEST(KeyParser, EndlessGarbageNeverGrowsWithoutBound) {
  KeyParser parser;
  parser.feed("\x1b[" + std::string(500, '1'));
  EXPECT_FALSE(parser.pending());
  EXPECT_EQ(parser.feed("q"), std::vector<KeyStroke>{key(scan::q, 0, 'q')});
}

TEST(KeyParser, EveryByteValueIsSafe) {
  KeyParser parser;
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int round = 0; round < 3; ++round) parser.feed(all);
  parser.timeout();
  EXPECT_EQ(parser.feed("q"), std::vector<KeyStroke>{key(scan::q, 0, 'q')});
}

TEST(DeliverKeyStroke, OneReadSeesThePressThenItsRelease) {
  test::ScriptedPlatform sp;
  KeyParser parser;
  for (const KeyStroke& s : parser.feed("\x1b[B\x1b[B")) deliverKeyStroke(s, sp.console);
  const std::vector<int> expected = {0x3D, 0xBD, 0x3D, 0xBD, 0xBD};
  for (int code : expected) EXPECT_EQ(sp.console.latestKeyCode(), code);
}

TEST(DeliverKeyStroke, PrintableBytesGoToTheTypeAheadBuffer) {
  test::ScriptedPlatform sp;
  KeyParser parser;
  for (const KeyStroke& s : parser.feed("a\x1b[A")) deliverKeyStroke(s, sp.console);
  EXPECT_EQ(sp.console.takeTypeAhead(), 'a');
  EXPECT_EQ(sp.console.takeTypeAhead(), -1);
}

TEST(DeliverKeyStroke, CtrlPStrikesTheTrapPlainPDoesNot) {
  test::ScriptedPlatform sp;
  int prints = 0;
  sp.console.defineTrapKey(shiftKey::ctrl, scan::p, [&] { ++prints; });
  sp.console.enableTrap();
  KeyParser parser;
  for (const KeyStroke& s : parser.feed("pP")) deliverKeyStroke(s, sp.console);
  sp.console.boundary();
  EXPECT_EQ(prints, 0);
  for (const KeyStroke& s : parser.feed("\x10")) deliverKeyStroke(s, sp.console);
  sp.console.boundary();
  EXPECT_EQ(prints, 1);
}

}  // namespace
}  // namespace kov
