#pragma once
// The clock-dial finder's values on the panels: the clock position with its angle and the
// next upper and lower transits, in cells that the original's layouts leave blank; and
// the notice that the reference star stands below the horizon.
#include "records/ColourScheme.h"
#include "records/FinderState.h"
#include "lang/Catalogue.h"
#include "astro/FinderDial.h"

namespace kov {

class Console;

// The texts on the screen, so that a step writes only what changed; cleared with the screen.
struct DialFieldTexts {
  bool labels = false;
  long long clockKey = -1, upperKey = -1, lowerKey = -1;  // what the shown texts were made from
};
// Graphic layout: row 1, columns 1-24 (the headline over the reticle) and row 24,
// columns 1-49. Numbers-only layout: rows 23 and 24 from column 10.
void writeDialFields(Console& console, const DialReading& dial, bool numbersOnly, const ColourScheme& scheme,
                     DialFieldTexts& shown, const Catalogue& catalogue = japaneseCatalogue());
// Row 25, columns 13-42 (30 cells), between the refraction notice and the --at notice
// (where the built-in site's notice stands, at a site whose star never sets), while the star
// stands below the horizon; `shown` says whether it is on the screen (false after the
// screen was cleared), so that the cells are written only when the notice comes or goes.
void writeHorizonNotice(Console& console, const FinderState& finder, const ColourScheme& scheme, bool& shown,
                        const Catalogue& catalogue = japaneseCatalogue());

}  // namespace kov
