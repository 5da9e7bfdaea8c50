#pragma once
// The chosen site record as the computations use it.
#include "astro/ActiveSite.h"
#include "control/Settings.h"
#include "sites/SiteRecord.h"

namespace kov {

ActiveSite takeOverSite(const SiteRecord& record, const Settings& settings);

}  // namespace kov
