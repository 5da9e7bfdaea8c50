#pragma once
// Reading the bytes a terminal front end sends, for the terminal tests.
#include <string>

namespace kov::test {

// The cursor position sequence for a row and column (1-based).
inline std::string cup(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// How often `needle` occurs in `haystack`, overlaps included.
inline int count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace kov::test
