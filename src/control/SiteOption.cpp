#include "control/SiteOption.h"

#include <charconv>
#include <string>

#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"

namespace kov {

namespace {
// The option as typed, on one line: control characters show as '?'.
std::string shown(std::string_view option) {
  std::string s(option);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return s;
}

std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

std::int16_t siteFromOption(const SiteTable& table, std::string_view option) {
  // The default site stands alone as site 1.
  const int count = table.usingDefault == 1 ? 1 : table.count;
  const int first = table.usingDefault == 1 ? 0 : 1;
  int number = 0;
  const auto [ptr, ec] = std::from_chars(option.data(), option.data() + option.size(), number);
  if (ec == std::errc() && ptr == option.data() + option.size()) {
    if (number < 1 || number > count)
      throw UsageError("--site=" + shown(option) + ": there is no site " + std::to_string(number) + " (" +
                       std::to_string(count) + (count == 1 ? " site" : " sites") + " to choose from)");
    return static_cast<std::int16_t>(first + number - 1);
  }
  const std::string wanted(withoutTrailingBlanks(sjisFromUtf8(option)));
  for (int i = first; i < first + count; ++i)
    if (withoutTrailingBlanks(table.sites[static_cast<std::size_t>(i)].name) == wanted)
      return static_cast<std::int16_t>(i);
  throw UsageError("--site=" + shown(option) + ": no site of that name (names are matched exactly)");
}

}  // namespace kov
