#pragma once
// The terminal's answers to the questions asked when the screen comes up: where the cursor
// stands (ESC [ row ; column R), the size of a cell in pixels (ESC [ 6 ; height ; width t)
// and the primary device attributes (ESC [ ? ... c), where 4 means sixel graphics.
#include <string>

namespace kov {

struct TerminalReplies {
  int cursorColumn = 0;  // 0 until the cursor position came
  int cellWidth = 0, cellHeight = 0;  // 0 until the cell size came
  bool deviceAttributes = false;  // the device attributes came
  bool sixel = false;
};

// Takes every answer out of input and notes it; what stays is what the user typed.
void takeTerminalReplies(std::string& input, TerminalReplies& replies);

}  // namespace kov
