#include "machine/ShiftJis.h"

#include <array>
#include <unordered_map>

#include <iconv.h>

namespace kov {

namespace {

// The PC-98 box pieces of the title, which CP932 does not hold at these codes.
struct BoxPiece {
  std::uint16_t sjis;
  char32_t unicode;
};
constexpr std::array<BoxPiece, 6> kBoxPieces = {{{0x86B1, 0x250F},
                                                 {0x86A3, 0x2501},
                                                 {0x86B5, 0x2513},
                                                 {0x86A5, 0x2503},
                                                 {0x86B9, 0x2517},
                                                 {0x86BD, 0x251B}}};

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // Converts one character; returns the bytes, or empty when there is no conversion.
  std::string convert(std::string_view in) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return {};
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char outBuf[16];
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = outBuf;
    std::size_t outLeft = sizeof outBuf;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return {};
    return std::string(outBuf, static_cast<std::size_t>(outPtr - outBuf));
  }

 private:
  iconv_t cd_;
};

Converter& toUnicode() {
  static Converter c("UTF-32LE", "CP932");
  return c;
}
Converter& fromUnicode() {
  static Converter c("CP932", "UTF-32LE");
  return c;
}

std::size_t jisIndex(std::uint16_t jis) {
  return static_cast<std::size_t>(((jis >> 8) - 0x21) * 94 + ((jis & 0xFF) - 0x21));
}
bool validJis(std::uint16_t jis) {
  const int row = jis >> 8, col = jis & 0xFF;
  return row >= 0x21 && row <= 0x7E && col >= 0x21 && col <= 0x7E;
}

}  // namespace

std::uint16_t jisFromSjis(std::uint16_t sjis) {
  int lead = sjis >> 8, trail = sjis & 0xFF;
  lead -= lead >= 0xE0 ? 0xB0 : 0x70;
  int row = lead * 2;
  int col;
  if (trail >= 0x9F) {
    col = trail - 0x7E;
  } else {
    --row;
    col = trail - (trail >= 0x80 ? 0x20 : 0x1F);
  }
  return static_cast<std::uint16_t>((row << 8) | col);
}

std::uint16_t sjisFromJis(std::uint16_t jis) {
  const int row = jis >> 8, col = jis & 0xFF;
  int lead = (row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0);
  int trail;
  if (row & 1)
    trail = col + (col <= 0x5F ? 0x1F : 0x20);
  else
    trail = col + 0x7E;
  return static_cast<std::uint16_t>((lead << 8) | trail);
}

char32_t unicodeOfHalfWidth(std::uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return code;
  if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
  if (code == kLowerHalfBlock) return 0x2584;
  return 0xFFFD;
}

char32_t unicodeOfJis(std::uint16_t jis) {
  if (!validJis(jis)) return 0xFFFD;
  static std::array<char32_t, 94 * 94> cache{};
  char32_t& slot = cache[jisIndex(jis)];
  if (slot != 0) return slot;
  const std::uint16_t sjis = sjisFromJis(jis);
  for (const BoxPiece& p : kBoxPieces)
    if (p.sjis == sjis) return slot = p.unicode;
  const char bytes[2] = {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
  const std::string out = toUnicode().convert(std::string_view(bytes, 2));
  if (out.size() == 4) {
    slot = static_cast<char32_t>(static_cast<std::uint8_t>(out[0]) | static_cast<std::uint8_t>(out[1]) << 8 |
                                 static_cast<std::uint8_t>(out[2]) << 16 | static_cast<std::uint8_t>(out[3]) << 24);
  } else {
    slot = 0xFFFD;
  }
  return slot;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string sjisFromUtf8(std::string_view in) {
  static std::unordered_map<char32_t, std::string> cache;
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<std::uint8_t>(in[i]);
    char32_t cp;
    int len;
    if (b < 0x80) {
      cp = b, len = 1;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < in.size()) {
      cp = (b & 0x1F) << 6 | (in[i + 1] & 0x3F), len = 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < in.size()) {
      cp = (b & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F), len = 3;
    } else if ((b & 0xF8) == 0xF0 && i + 3 < in.size()) {
      cp = (b & 0x07) << 18 | (in[i + 1] & 0x3F) << 12 | (in[i + 2] & 0x3F) << 6 | (in[i + 3] & 0x3F), len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(len);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    auto it = cache.find(cp);
    if (it == cache.end()) {
      std::string sjis;
      for (const BoxPiece& p : kBoxPieces)
        if (p.unicode == cp) sjis = {static_cast<char>(p.sjis >> 8), static_cast<char>(p.sjis & 0xFF)};
      if (sjis.empty()) {
        const char u[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                           static_cast<char>((cp >> 16) & 0xFF), static_cast<char>(cp >> 24)};
        sjis = fromUnicode().convert(std::string_view(u, 4));
      }
      if (sjis.empty()) sjis = "?";
      it = cache.emplace(cp, sjis).first;
    }
    out += it->second;
  }
  return out;
}

std::string utf8FromSjis(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(in[i]);
    if (isLeadByte(b) && i + 1 < in.size() && isTrailByte(static_cast<std::uint8_t>(in[i + 1]))) {
      const auto t = static_cast<std::uint8_t>(in[++i]);
      appendUtf8(out, unicodeOfJis(jisFromSjis(static_cast<std::uint16_t>(b << 8 | t))));
    } else if (b < 0x20 && (b == '\t' || b == '\n' || b == '\r')) {
      out += static_cast<char>(b);
    } else {
      appendUtf8(out, unicodeOfHalfWidth(b));
    }
  }
  return out;
}

}  // namespace kov
