#pragma once
// Shift-JIS (with the PC-98 box pieces) <-> Unicode. Inside the program every text is
// Shift-JIS bytes; the sources hold UTF-8 literals that are converted once with
// shiftJisBytes().
#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

// True for a byte that opens a double-byte character.
constexpr bool isLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool isTrailByte(std::uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
// The lower half block of the PC-98's half-width set: never in the program's texts (the
// byte opens a double-byte character there), only in cells that a host draws itself.
constexpr std::uint8_t kLowerHalfBlock = 0x84;

// Shift-JIS double-byte code (lead << 8 | trail) <-> JIS X 0208 code (row << 8 | column).
std::uint16_t jisFromSjis(std::uint16_t sjis);
std::uint16_t sjisFromJis(std::uint16_t jis);

// Unicode code point of a half-width code (0x20..0x7E, 0xA1..0xDF) or of a JIS code;
// U+FFFD where there is none.
char32_t unicodeOfHalfWidth(std::uint8_t code);
char32_t unicodeOfJis(std::uint16_t jis);

// UTF-8 -> Shift-JIS; characters with no Shift-JIS form become "?".
std::string sjisFromUtf8(std::string_view utf8);
// Shift-JIS -> UTF-8; invalid bytes become U+FFFD.
std::string utf8FromSjis(std::string_view sjis);
// Append one code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// A program text written as a UTF-8 literal, as the Shift-JIS bytes the console takes.
inline std::string shiftJisBytes(std::string_view utf8) { return sjisFromUtf8(utf8); }

}  // namespace kov
