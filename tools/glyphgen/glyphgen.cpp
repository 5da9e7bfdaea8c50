// glyphgen: writes the character generator's pattern table as C++ source.
//
//   glyphgen <unifont_jp.hex> <fallback.hex> <output.cpp>
//
// The patterns come from GNU Unifont's .hex files ("XXXX:hex" keyed by code point;
// 32 hex digits are 8 x 16 dots, 64 are 16 x 16), the Japanese set first, the full set
// for code points it lacks. Box-drawing characters in full-width cells are drawn here,
// 16 dots wide, so that neighbouring pieces join across the cell borders.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "machine/ShiftJis.h"

namespace {

using Half = std::array<std::uint8_t, 16>;           // 16 rows of 8 dots
using Full = std::array<std::uint16_t, 16>;          // 16 rows of 16 dots, leftmost in bit 15
using FontMap = std::map<char32_t, std::string>;      // code point -> hex digits

bool readHexFile(const std::string& path, FontMap& font) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 6) continue;
    const std::string digits = line.substr(colon + 1);
    if (digits.size() != 32 && digits.size() != 64) continue;
    if (digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) continue;
    const char32_t cp = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    font.emplace(cp, digits);  // the first file read wins
  }
  return true;
}

unsigned hexValue(const std::string& s, std::size_t at, std::size_t n) {
  return static_cast<unsigned>(std::stoul(s.substr(at, n), nullptr, 16));
}

// Hollow boxes for codes without a glyph and for bytes that are no character.
constexpr Half kHalfReplacement = {0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42,
                                   0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00, 0x00};
Full fullReplacement() {
  Full f{};
  for (int r = 1; r <= 14; ++r) f[r] = (r == 1 || r == 14) ? 0x7FFE : 0x4002;
  return f;
}

// Box-drawing pieces of JIS row 8 and the PC-98 title pieces: the weight of the arm
// going left, right, up and down (0 none, 1 light, 2 heavy).
struct BoxArms {
  char32_t cp;
  int left, right, up, down;
};
constexpr BoxArms kBoxArms[] = {
    {0x2500, 1, 1, 0, 0}, {0x2501, 2, 2, 0, 0}, {0x2502, 0, 0, 1, 1}, {0x2503, 0, 0, 2, 2},
    {0x250C, 0, 1, 0, 1}, {0x250F, 0, 2, 0, 2}, {0x2510, 1, 0, 0, 1}, {0x2513, 2, 0, 0, 2},
    {0x2514, 0, 1, 1, 0}, {0x2517, 0, 2, 2, 0}, {0x2518, 1, 0, 1, 0}, {0x251B, 2, 0, 2, 0},
    {0x251C, 0, 1, 1, 1}, {0x251D, 0, 2, 1, 1}, {0x2520, 0, 1, 2, 2}, {0x2523, 0, 2, 2, 2},
    {0x2524, 1, 0, 1, 1}, {0x2525, 2, 0, 1, 1}, {0x2528, 1, 0, 2, 2}, {0x252B, 2, 0, 2, 2},
    {0x252C, 1, 1, 0, 1}, {0x252F, 2, 2, 0, 1}, {0x2530, 1, 1, 0, 2}, {0x2533, 2, 2, 0, 2},
    {0x2534, 1, 1, 1, 0}, {0x2537, 2, 2, 1, 0}, {0x2538, 1, 1, 2, 0}, {0x253B, 2, 2, 2, 0},
    {0x253C, 1, 1, 1, 1}, {0x253F, 2, 2, 1, 1}, {0x2542, 1, 1, 2, 2}, {0x254B, 2, 2, 2, 2},
};

// Strokes run through the cell centre: rows 7 (light) or 7-8 (heavy) across, columns
// 7 or 7-8 down; each arm reaches through the crossing stroke so that corners close.
Full drawBox(const BoxArms& a) {
  Full f{};
  auto set = [&f](int x, int y) { f[y] |= static_cast<std::uint16_t>(0x8000u >> x); };
  const int across = std::max(a.left, a.right), down = std::max(a.up, a.down);
  const int crossRight = 7 + std::max(down, 1) - 1, crossBottom = 7 + std::max(across, 1) - 1;
  auto horizontal = [&](int weight, int x0, int x1) {
    for (int y = 7; y < 7 + weight; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y);
  };
  auto vertical = [&](int weight, int y0, int y1) {
    for (int x = 7; x < 7 + weight; ++x)
      for (int y = y0; y <= y1; ++y) set(x, y);
  };
  if (a.left) horizontal(a.left, 0, crossRight);
  if (a.right) horizontal(a.right, 7, 15);
  if (a.up) vertical(a.up, 0, crossBottom);
  if (a.down) vertical(a.down, 7, 15);
  return f;
}

const BoxArms* boxArms(char32_t cp) {
  for (const BoxArms& a : kBoxArms)
    if (a.cp == cp) return &a;
  return nullptr;
}

bool halfPattern(const FontMap& font, char32_t cp, Half& out) {
  const auto it = font.find(cp);
  if (cp == 0xFFFD || it == font.end() || it->second.size() != 32) return false;
  for (int r = 0; r < 16; ++r) out[r] = static_cast<std::uint8_t>(hexValue(it->second, r * 2, 2));
  return true;
}

// A full-width pattern; a font glyph only 8 dots wide is centred in the 16.
bool fullPattern(const FontMap& font, char32_t cp, Full& out) {
  if (const BoxArms* a = boxArms(cp)) {
    out = drawBox(*a);
    return true;
  }
  const auto it = font.find(cp);
  if (cp == 0xFFFD || it == font.end()) return false;
  const std::string& d = it->second;
  for (int r = 0; r < 16; ++r)
    out[r] = d.size() == 64 ? static_cast<std::uint16_t>(hexValue(d, r * 4, 4))
                            : static_cast<std::uint16_t>(hexValue(d, r * 2, 2) << 4);
  return true;
}

void writeBytes(std::FILE* out, const std::uint8_t* bytes, int n) {
  std::fputs("  {", out);
  for (int i = 0; i < n; ++i) std::fprintf(out, "%s0x%02X", i ? "," : "", bytes[i]);
  std::fputs("},\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: glyphgen <unifont_jp.hex> <fallback.hex> <output.cpp>\n";
    return 2;
  }
  FontMap font;
  if (!readHexFile(argv[1], font)) {
    std::cerr << "glyphgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  if (!readHexFile(argv[2], font)) std::cerr << "glyphgen: no fallback font " << argv[2] << "\n";

  std::array<Half, 256> half;
  int halfMissing = 0;
  for (int code = 0; code < 256; ++code) {
    half[code] = kHalfReplacement;
    const bool character =
        (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF) || code == kov::kLowerHalfBlock;
    if (character && !halfPattern(font, kov::unicodeOfHalfWidth(static_cast<std::uint8_t>(code)), half[code]))
      ++halfMissing;
  }

  // Full-width patterns: entry 0 is the replacement; the index holds one entry per JIS
  // code 0x2121..0x7E7E, row-major.
  std::vector<Full> full{fullReplacement()};
  std::vector<std::uint16_t> index(94 * 94, 0);
  std::map<Full, std::uint16_t> seen{{full[0], 0}};
  for (int row = 0x21; row <= 0x7E; ++row)
    for (int col = 0x21; col <= 0x7E; ++col) {
      Full f;
      if (!fullPattern(font, kov::unicodeOfJis(static_cast<std::uint16_t>(row << 8 | col)), f)) continue;
      auto [it, added] = seen.emplace(f, static_cast<std::uint16_t>(full.size()));
      if (added) full.push_back(f);
      index[(row - 0x21) * 94 + (col - 0x21)] = it->second;
    }

  // Written aside and renamed, so that a failed run leaves no half table behind.
  const std::string target = argv[3], temporary = target + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) {
    std::cerr << "glyphgen: cannot write " << temporary << "\n";
    return 1;
  }
  std::fputs("// Generated by glyphgen from GNU Unifont (GPL-2+, see UNIFONT-COPYING). Do not edit.\n"
             "#include \"GlyphData.h\"\n\nnamespace kov::glyphdata {\n\n",
             out);
  std::fputs("const std::uint8_t kHalfWidth[256][16] = {\n", out);
  for (const Half& h : half) writeBytes(out, h.data(), 16);
  std::fputs("};\n\n", out);
  std::fputs("const std::uint16_t kFullIndex[94 * 94] = {\n", out);
  for (std::size_t i = 0; i < index.size(); ++i)
    std::fprintf(out, "%s%u,%s", i % 16 == 0 ? "  " : "", index[i], i % 16 == 15 ? "\n" : "");
  std::fputs("\n};\n\n", out);
  std::fprintf(out, "const std::size_t kFullCount = %zu;\n", full.size());
  std::fputs("const std::uint8_t kFullWidth[][32] = {\n", out);
  for (const Full& f : full) {
    std::uint8_t bytes[32];
    for (int r = 0; r < 16; ++r) {
      bytes[r * 2] = static_cast<std::uint8_t>(f[r] >> 8);
      bytes[r * 2 + 1] = static_cast<std::uint8_t>(f[r] & 0xFF);
    }
    writeBytes(out, bytes, 32);
  }
  std::fputs("};\n\n}  // namespace kov::glyphdata\n", out);
  const bool written = std::ferror(out) == 0;
  const bool closed = std::fclose(out) == 0;
  const bool ok = written && closed && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    std::remove(temporary.c_str());
    std::cerr << "glyphgen: cannot write " << target << "\n";
    return 1;
  }
  std::cout << "glyphgen: " << full.size() - 1 << " full-width patterns, " << halfMissing
            << " half-width characters without a glyph\n";
  return 0;
}
