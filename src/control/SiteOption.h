#pragma once
// --site=N|NAME: the site of the table that the option names.
#include <cstdint>
#include <string_view>

#include "records/SiteRecord.h"

namespace kov {

// The index in the table of site N (1-based, as the selection screen numbers them) or of
// the first site whose name is NAME (UTF-8). Throws UsageError when there is none.
std::int16_t siteFromOption(const SiteTable& table, std::string_view option);

}  // namespace kov
