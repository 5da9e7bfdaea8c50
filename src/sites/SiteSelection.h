#pragma once
// The site selection screen.
#include <cstdint>

#include "display/ColourScheme.h"
#include "sites/SiteRecord.h"

namespace kov {

class Console;

struct SitePage {
  std::int16_t cursorRow = 1;
  std::int16_t pageTop = 0;
};

// Returns when RETURN confirms a site (table.selected); ESC ends the program.
void selectSite(SiteTable& table, Console& console, const TextColours& colours);
void drawSitePage(SiteTable& table, const SitePage& page, Console& console, const TextColours& colours);

}  // namespace kov
