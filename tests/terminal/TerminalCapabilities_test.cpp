#include <gtest/gtest.h>

#include "host/terminal/TerminalCapabilities.h"

namespace kov {
namespace {

struct DepthCase {
  TerminalNames names;
  ColourDepth depth;
};

TEST(TerminalCapabilities, ColoursFollowWhatTheTerminalOffers) {
  const DepthCase cases[] = {
      {{"xterm-256color", "truecolor", false}, ColourDepth::trueColour},
      {{"xterm-256color", "24bit", false}, ColourDepth::trueColour},
      {{"xterm-direct", "", false}, ColourDepth::trueColour},
      {{"xterm-256color", "", false}, ColourDepth::colours256},
      {{"xterm", "", false}, ColourDepth::colours256},
      {{"screen", "", true}, ColourDepth::colours256},  // inside tmux
      {{"screen", "", false}, ColourDepth::colours16},
      {{"vt100", "", false}, ColourDepth::colours16},
      {{"linux", "", true}, ColourDepth::colours16},  // forced onto the Linux console
      {{"", "", false}, ColourDepth::colours16},
  };
  for (const DepthCase& c : cases)
    EXPECT_EQ(colourDepthOf(c.names), c.depth) << c.names.term << " / " << c.names.colorTerm;
}

// At night inside tmux only the 16 colours, which tmux passes to any outer terminal as
// they are; elsewhere night colours are as deep as day colours.
TEST(TerminalCapabilities, NightInsideTmuxTakesSixteenColours) {
  EXPECT_EQ(colourDepthOf({"tmux-256color", "", true}, true), ColourDepth::colours16);
  EXPECT_EQ(colourDepthOf({"tmux-256color", "truecolor", true}, true), ColourDepth::colours16);
  EXPECT_EQ(colourDepthOf({"tmux-256color", "", true}, false), ColourDepth::colours256);
  EXPECT_EQ(colourDepthOf({"xterm-256color", "", false}, true), ColourDepth::colours256);
  EXPECT_EQ(colourDepthOf({"xterm-256color", "truecolor", false}, true), ColourDepth::trueColour);
}

TEST(TerminalCapabilities, OnlyDumbAndLinuxConsolesAreRefused) {
  for (const char* term : {"dumb", "linux", "linux-16color"}) EXPECT_TRUE(cannotShowScreen(term)) << term;
  for (const char* term : {"xterm", "screen", "tmux-256color", "vt340", ""}) EXPECT_FALSE(cannotShowScreen(term)) << term;
}

}  // namespace
}  // namespace kov
