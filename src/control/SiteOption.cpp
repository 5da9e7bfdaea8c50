#include "control/SiteOption.h"

#include <charconv>
#include <string>
#include <vector>

#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "sites/QuotedText.h"

namespace kov {

namespace {
// The option as typed, on one line (control characters as '?', a long one by its start).
std::string shown(std::string_view option) { return quotedStart(option); }

std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string utf8NameOf(const SiteRecord& r) {
  return r.utf8Name.empty() ? utf8FromSjis(r.name) : r.utf8Name;
}

std::string whereFrom(const SiteTable& table) {
  if (table.usingDefault == 1) return "no site file was read, only the built-in default site is there";
  return "the sites are those of " + table.fileRead;
}

// A name as names are matched loosely: ASCII letters in lower case, underscores as
// blanks, runs of blanks as one, none at either end.
std::string looseName(std::string_view utf8) {
  std::string out;
  bool blank = false;
  for (char c : utf8) {
    if (c == '_' || c == ' ' || c == '\t') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}
}  // namespace

std::int16_t siteFromOption(const SiteTable& table, std::string_view option, std::string_view alsoTried) {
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
  const auto site = [&table](int i) -> const SiteRecord& { return table.sites[static_cast<std::size_t>(i)]; };
  const std::string wanted(withoutTrailingBlanks(sjisFromUtf8(option)));
  const std::string_view wantedUtf8 = withoutTrailingBlanks(option);
  for (int i = first; i < first + count; ++i) {
    const SiteRecord& r = site(i);
    if (r.utf8Name.empty() ? withoutTrailingBlanks(r.name) == wanted : withoutTrailingBlanks(r.utf8Name) == wantedUtf8)
      return static_cast<std::int16_t>(i);
  }
  const std::string loose = looseName(option);
  std::vector<int> matches;
  for (int i = first; i < first + count && !loose.empty(); ++i)
    // A UTF-8 name matches also in the letters the console shows (Zurich for Zürich).
    if (looseName(utf8NameOf(site(i))) == loose || looseName(utf8FromSjis(site(i).name)) == loose)
      matches.push_back(i);
  if (matches.size() == 1) return static_cast<std::int16_t>(matches.front());
  if (matches.empty())
    throw UsageError("--site=" + shown(option) + ": no site of that name (" + whereFrom(table) + ")" +
                     (alsoTried.empty() ? "" : "; " + std::string(alsoTried)));
  std::string list;
  for (const int i : matches)
    list += (list.empty() ? "" : ", ") + std::to_string(i - first + 1) + " '" +
            std::string(withoutTrailingBlanks(utf8NameOf(site(i)))) + "'";
  throw UsageError("--site=" + shown(option) + ": " + std::to_string(matches.size()) +
                   " sites match alike: " + list + "; name one exactly or by number");
}

}  // namespace kov
