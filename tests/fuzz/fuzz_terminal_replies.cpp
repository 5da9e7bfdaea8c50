// The terminal's answers to the start-up questions on any bytes (a cell size of huge or
// zero numbers, answers cut short, answers mixed with keys), then a frame drawn with the
// sizes they gave: sixel on, as a terminal that says it speaks sixel gets.
#include <cstdint>
#include <string>

#include "host/terminal/TerminalRenderer.h"
#include "host/terminal/TerminalReplies.h"
#include "support/ScriptedPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t before = input.size();
  kov::TerminalReplies replies;
  kov::takeTerminalReplies(input, replies);
  if (input.size() > before) __builtin_trap();  // answers are taken out, never added
  static kov::test::ScriptedPlatform sp;
  kov::RenderOptions options;
  options.sixel = true;
  if (replies.cellWidth > 0) options.cellWidth = replies.cellWidth;
  if (replies.cellHeight > 0) options.cellHeight = replies.cellHeight;
  kov::TerminalRenderer renderer(options);
  renderer.setOptions(options);
  const std::string frame = renderer.render(sp.console, kov::TerminalSize{});
  if (frame.empty()) __builtin_trap();  // the first frame always draws the screen
  return 0;
}
