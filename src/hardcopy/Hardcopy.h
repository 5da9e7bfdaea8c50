#pragma once
// The screen printed as bit-image lines.
#include <cstdint>
#include <string_view>

#include "lang/Catalogue.h"

namespace kov {

class Console;
class Printer;

// Prints the text surface with the graphics planes of planeMask (bits 0..2) of the drawing
// page laid over it: 80 lines of 400 columns, the right-hand text column first. halfSize
// not 0 packs every two neighbouring dots of a column into one.
void printScreen(Console& console, Printer& printer, std::uint16_t planeMask, std::uint16_t halfSize);
void sendPrinterBytes(Printer& printer, std::string_view bytes);
// The trap handler bound to CTRL+P. A printer that fails shows its reason on row 25 for
// about three seconds, a hardcopy that went to a file its name for about two; the row is
// put back afterwards and the program goes on. An end key pressed while the printer is
// waited for gives the job up and is left for the program to read.
void onHardcopyKey(Console& console, Printer& printer, const Catalogue& catalogue = japaneseCatalogue());

}  // namespace kov
