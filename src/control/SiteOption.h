#pragma once
// --site=N|NAME: the site of the table that the option names.
#include <cstdint>
#include <string>
#include <string_view>

#include "records/SiteRecord.h"

namespace kov {

// The index in the table of site N (1-based, as the selection screen numbers them) or of
// the site named NAME (UTF-8): the first whose name is NAME exactly, else the only one
// whose name is NAME with upper and lower case, blanks and underscores alike. Throws
// UsageError when there is none (naming the file read, or saying that only the built-in
// site is there, and adding `alsoTried` when it is not empty) or when several match
// alike (listing them).
std::int16_t siteFromOption(const SiteTable& table, std::string_view option, std::string_view alsoTried = {});

}  // namespace kov
