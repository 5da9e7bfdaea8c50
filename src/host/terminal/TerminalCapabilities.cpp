#include "host/terminal/TerminalCapabilities.h"

namespace kov {

namespace {
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool startsWith(std::string_view s, std::string_view part) { return s.substr(0, part.size()) == part; }
}  // namespace

ColourDepth colourDepthOf(const TerminalNames& names, bool night) {
  if (night && names.inTmux) return ColourDepth::colours16;
  if (names.colorTerm == "truecolor" || names.colorTerm == "24bit" || contains(names.term, "direct"))
    return ColourDepth::trueColour;
  if (cannotShowScreen(names.term)) return ColourDepth::colours16;
  if (contains(names.term, "256") || names.inTmux) return ColourDepth::colours256;
  // xterm and the many terminals that call themselves so show 256 colours.
  if (names.term == "xterm" || startsWith(names.term, "xterm-")) return ColourDepth::colours256;
  return ColourDepth::colours16;
}

bool cannotShowScreen(std::string_view term) { return term == "dumb" || term == "linux" || startsWith(term, "linux-"); }

}  // namespace kov
