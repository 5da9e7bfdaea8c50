#pragma once
// Site names written in UTF-8, for a console that holds Shift-JIS.
#include <string>
#include <string_view>

namespace kov {

// True for bytes that are valid UTF-8 and hold at least one character beyond ASCII (a
// Shift-JIS name almost never is both).
bool isUtf8Text(std::string_view bytes);
// The Shift-JIS form of a UTF-8 name: each character that Shift-JIS has as it is, a Latin
// letter with marks (ü, ã, ł, ø, ß) as its letters without them (Zurich, Sao Paulo,
// Krakow), anything else as "?".
std::string consoleName(std::string_view utf8);

}  // namespace kov
