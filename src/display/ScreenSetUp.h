#pragma once
// The start-up screen set-ups with their title screens.
#include "records/ColourScheme.h"
#include "lang/Catalogue.h"

namespace kov {

class Console;

// The title is drawn in the language of `catalogue`.
void setUpColourScreen(Console& console, ColourScheme& scheme, TextColours& colours,
                       const Catalogue& catalogue = japaneseCatalogue());
void setUpMonochromeScreen(Console& console, ColourScheme& scheme, TextColours& colours,
                           const Catalogue& catalogue = japaneseCatalogue());

}  // namespace kov
