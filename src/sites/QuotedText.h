#pragma once
// A value as a message quotes it: a line on standard error stays readable whatever was
// typed or read, a value of megabytes included.
#include <string>
#include <string_view>

namespace kov {

// How many characters of a value a message shows.
constexpr std::size_t kQuotedCharacters = 40;

// The UTF-8 text as it is when it is short; else its first kQuotedCharacters characters,
// "..." and its length in bytes (`wholeBytes` when the text is the start of a longer
// value). Control characters show as '?'.
std::string quotedStart(std::string_view utf8, std::size_t wholeBytes = std::string_view::npos);

}  // namespace kov
