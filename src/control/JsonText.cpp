#include "control/JsonText.h"

namespace kov {

std::string jsonString(std::string_view s) {
  std::string out;
  appendJsonString(out, s);
  return out;
}

void appendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  const char* plain = s.data();  // the start of the run of characters that need no escape
  const char* const end = s.data() + s.size();
  for (const char* c = plain; c != end; ++c) {
    const auto u = static_cast<unsigned char>(*c);
    if (u >= 0x20 && u != '"' && u != '\\') continue;
    out.append(plain, c);
    plain = c + 1;
    if (u == '"' || u == '\\') {
      const char escape[] = {'\\', static_cast<char>(u)};
      out.append(escape, sizeof escape);
    } else {
      const char escape[] = {'\\', 'u', '0', '0', kHex[u >> 4], kHex[u & 15]};
      out.append(escape, sizeof escape);
    }
  }
  out.append(plain, end);
  out += '"';
}

}  // namespace kov
