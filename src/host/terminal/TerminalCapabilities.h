#pragma once
// What a terminal offers, judged from its environment: how many colours it shows, and
// whether it can show UTF-8 text and graphics cells at all.
#include <string_view>

namespace kov {

enum class ColourDepth { colours16, colours256, trueColour };

struct TerminalNames {
  std::string_view term;       // TERM
  std::string_view colorTerm;  // COLORTERM
  bool inTmux = false;         // TMUX is set: tmux maps 256 colours onto any outer terminal
};

// The colours to send, by day or at night. Inside tmux, night colours take the 16 ANSI
// colours: tmux shows the pane on every terminal attached to it and maps 256 and 24-bit
// colours onto the 8 or 16 of one that has no more, where the dim reds of the disc, the
// labels and the marker all become one red and the labels and the marker vanish.
ColourDepth colourDepthOf(const TerminalNames& names, bool night = false);

// The Linux console and a dumb terminal cannot show the screen: kov refuses them (unless
// the user insists). The locale plays no part: SSH sessions often have none.
bool cannotShowScreen(std::string_view term);

}  // namespace kov
