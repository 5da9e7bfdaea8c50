#pragma once
// The site selection screen.
#include <cstdint>

#include "records/ColourScheme.h"
#include "records/SiteRecord.h"
#include "lang/Catalogue.h"

namespace kov {

class Console;

// The list's cursor row (1 to pageRows) and the number of sites above the page.
struct SitePage {
  std::int16_t cursorRow = 1;
  std::int16_t pageTop = 0;
};

// Returns when RETURN confirms a site (table.selected); ESC ends the program.
void selectSite(SiteTable& table, Console& console, const TextColours& colours,
                const Catalogue& catalogue = japaneseCatalogue());
// The list rows and the detail panel of the site under the cursor; sets table.selected.
void drawSitePage(SiteTable& table, const SitePage& page, Console& console, const TextColours& colours);
// The page after one key (scan code); codes other than the four moving keys leave it.
SitePage movePage(const SiteTable& table, SitePage page, std::uint8_t keyCode);

}  // namespace kov
