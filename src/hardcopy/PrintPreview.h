#pragma once
// Decodes a printer stream of the hardcopy's command set into the page the printer
// would put on paper.
//
//   CR            head back to the left margin
//   LF            paper forward by the line pitch
//   ESC T nn      line pitch of nn/120 inch (12: 8 dots, 06: 4 dots)
//   ESC D, ESC M  8-dot (full size) or 4-dot (half size) bit-image columns
//   ESC S nnnn    nnnn bit-image bytes follow, one column each, the lowest bit the top dot
//   ESC H, ESC c1 character mode and reset: nothing to draw
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct PrintedPage {
  // The printed area: from the top of the first bit-image line to the bottom of the last,
  // from the left margin to the end of the longest line.
  int width = 0, height = 0;
  std::vector<std::uint8_t> dots;  // width * height, row by row; 1 where the paper is inked
  // What could not be decoded, each with its byte offset; drawing goes on after it.
  std::vector<std::string> problems;
  std::size_t moreProblems = 0;  // not listed, beyond the first few

  bool dot(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x] != 0; }
};

PrintedPage decodePrinterStream(std::string_view stream);

// The pages of a stream that holds several hardcopies one after the other (a file to
// which each is appended): a page ends with the reset (ESC c1) that ends a hardcopy. Byte
// offsets in the problems count from the start of the stream; what only holds line
// ends and resets makes no page.
std::vector<PrintedPage> decodePrinterPages(std::string_view stream);

// The page turned a quarter turn back, so that a screen hardcopy reads as the screen did:
// the last printed line becomes the left edge.
PrintedPage turnUpright(const PrintedPage& page);

// Black dots on white paper, 8-bit RGB.
std::vector<std::uint8_t> pageRgb(const PrintedPage& page);

// The page a stream prints as PNG bytes, as the paper shows it; empty when it prints
// nothing. What a printer that keeps files puts beside each hardcopy.
std::string pagePicturePng(const std::string& stream);

}  // namespace kov
