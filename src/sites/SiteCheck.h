#pragma once
// The checks a site record must pass before it is offered: what the loader reads from a
// line that does not follow the site-file rules is never used as a site.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "records/SiteRecord.h"

namespace kov {

// Why a record cannot be a site: one English line for standard error, and the short
// reason the progress screen shows (a msgid of the catalogue).
struct SiteFault {
  std::string english;
  const char* screen = "";
};

// The fields of a line-form line as the loader splits it (slots 1 to 10, empty where the
// line ends) and how many it holds.
struct SiteLineFields {
  std::array<std::string_view, 11> field{};
  std::size_t count = 0;
};
SiteLineFields splitSiteLine(std::string_view line);

// A line that the loader read into a record: every field as the rules read it (a name
// without blanks unless in the fixed columns, a longitude with E or W, a latitude with N
// or S, numbers in range, an offset from -12 to +14 h or a known zone name). A line of
// ten items or more (a list-form site in a line-form file) is read as it always was.
std::optional<SiteFault> lineFormFault(std::string_view line);
// A list-form site: letters E/W and N/S, minutes and seconds below 60, numbers in range.
std::optional<SiteFault> listFormFault(const SiteRecord& record);

}  // namespace kov
