#include "sites/QuotedText.h"

namespace kov {

std::string quotedStart(std::string_view utf8, std::size_t wholeBytes) {
  if (wholeBytes == std::string_view::npos) wholeBytes = utf8.size();
  std::size_t end = 0, characters = 0;
  while (end < utf8.size() && characters < kQuotedCharacters) {
    ++end;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;  // continuation bytes
    ++characters;
  }
  std::string out(utf8.substr(0, end));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (end < utf8.size() || wholeBytes > utf8.size()) out += "... (" + std::to_string(wholeBytes) + " bytes)";
  return out;
}

}  // namespace kov
