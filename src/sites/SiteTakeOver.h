#pragma once
// The chosen site record as the computations use it.
#include "records/ActiveSite.h"
#include "records/Settings.h"
#include "records/SiteRecord.h"

namespace kov {

ActiveSite takeOverSite(const SiteRecord& record, const Settings& settings);

}  // namespace kov
