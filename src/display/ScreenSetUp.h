#pragma once
// The start-up screen set-ups with their title screens.
#include "records/ColourScheme.h"

namespace kov {

class Console;

void setUpColourScreen(Console& console, ColourScheme& scheme, TextColours& colours);
void setUpMonochromeScreen(Console& console, ColourScheme& scheme, TextColours& colours);

}  // namespace kov
