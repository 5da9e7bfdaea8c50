#include "display/ScreenSetUp.h"

#include <string>

#include "machine/Console.h"
#include "machine/ShiftJis.h"

namespace kov {

namespace {

std::string title(const Catalogue& catalogue) { return shiftJisBytes(catalogue.tr("コヴァノリマス")); }

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

void writeAt(Console& console, int row, int column, std::string_view text) {
  console.setCursor(row, column);
  console.writeLine(text);
}

void writeVersionAndMount(Console& console) {
  writeAt(console, 14, 25, shiftJisBytes("ver. 1.41  1992 / 09 / 21"));
  writeAt(console, 16, 25, shiftJisBytes("For  TS - DUZ  Mount"));
}

void prepareTextScreen(Console& console) {
  console.hideCursor();
  console.setTextSize(80, 25);
  console.hideFunctionKeyLine();
}

}  // namespace

void setUpColourScreen(Console& console, ColourScheme& scheme, TextColours& colours, const Catalogue& catalogue) {
  for (int n = 1; n <= 20; ++n) colours.entry[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);
  scheme.colourMode = 3;
  console.selectColourMode(3);
  scheme.labelColour = 4;
  scheme.reticleColour = 0;
  scheme.scaleColour = 14;
  scheme.discColour = 13;
  scheme.discEdgeColour = 13;
  scheme.starColour = 6;
  console.setPalette(15, 0x900);
  console.setPalette(14, 0x000);
  console.setPalette(13, 0x900);
  console.setPalette(6, 0xFF0);
  console.setPalette(1, 0x900);
  console.setPalette(0, 0x000);
  prepareTextScreen(console);
  console.clearScreen();

  console.setTextColour(2);
  writeAt(console, 9, 25, shiftJisBytes("┏") + repeated(shiftJisBytes("━"), 11) + shiftJisBytes("┓"));
  writeAt(console, 10, 25, shiftJisBytes("┃") + std::string(22, ' ') + shiftJisBytes("┃"));
  writeAt(console, 11, 25, shiftJisBytes("┗") + repeated(shiftJisBytes("━"), 11) + shiftJisBytes("┛"));

  console.setTextColour(7);
  writeVersionAndMount(console);

  console.setTextColour(3);
  console.setCursor(10, 31);
  console.writeText(title(catalogue));

  console.setTextColour(6);
}

void setUpMonochromeScreen(Console& console, ColourScheme& scheme, TextColours& colours,
                           const Catalogue& catalogue) {
  for (int n = 1; n <= 20; ++n) colours.entry[static_cast<std::size_t>(n)] = 7;
  colours.entry[11] = 15;
  scheme.labelColour = 7;
  scheme.colourMode = 0;
  scheme.reticleColour = 7;
  scheme.scaleColour = 3;
  scheme.discColour = 0;
  scheme.discEdgeColour = 5;
  scheme.starColour = 3;
  console.selectColourMode(0);
  prepareTextScreen(console);
  console.setPalette(7, 7);
  console.setPalette(6, 0);
  console.setPalette(5, 0);
  console.setPalette(4, 0);
  console.setPalette(3, 7);
  console.setPalette(0, 0);
  console.clearScreen();

  // The box is written in the text colour in force.
  writeAt(console, 9, 25, shiftJisBytes("┏") + repeated(shiftJisBytes("━"), 13) + shiftJisBytes("┓"));
  writeAt(console, 10, 25, shiftJisBytes("┃") + "  " + title(catalogue) + "  98note  " + shiftJisBytes("┃"));
  writeAt(console, 11, 25, shiftJisBytes("┗") + repeated(shiftJisBytes("━"), 13) + shiftJisBytes("┛"));
  writeVersionAndMount(console);
}

}  // namespace kov
