#pragma once
// The screen printed as bit-image lines.
#include <cstdint>
#include <string_view>

namespace kov {

class Console;
class Printer;

void printScreen(Console& console, Printer& printer, std::uint16_t planeMask, std::uint16_t halfSize);
void sendPrinterBytes(Printer& printer, std::string_view bytes);
// The trap handler bound to CTRL+P.
void onHardcopyKey(Console& console, Printer& printer);

}  // namespace kov
