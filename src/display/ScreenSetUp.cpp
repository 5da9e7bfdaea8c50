#include "display/ScreenSetUp.h"

#include "platform/Console.h"

namespace kov {
void setUpColourScreen(Console& console, ColourScheme&, TextColours& colours) {
  for (int n = 1; n <= 20; ++n) colours.entry[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);
  console.selectColourMode(3);
  console.clearScreen();
}
void setUpMonochromeScreen(Console& console, ColourScheme&, TextColours& colours) {
  for (int n = 1; n <= 20; ++n) colours.entry[static_cast<std::size_t>(n)] = 7;
  console.selectColourMode(0);
  console.clearScreen();
}
}  // namespace kov
