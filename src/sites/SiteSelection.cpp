#include "sites/SiteSelection.h"

#include "platform/Console.h"

namespace kov {
void selectSite(SiteTable& table, Console&, const TextColours&) { table.selected = 1; }
void drawSitePage(SiteTable&, const SitePage&, Console&, const TextColours&) {}
}  // namespace kov
