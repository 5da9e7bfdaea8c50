#include "hardcopy/Hardcopy.h"

#include "platform/Console.h"
#include "platform/Printer.h"

namespace kov {
void printScreen(Console&, Printer&, std::uint16_t, std::uint16_t) {}
void sendPrinterBytes(Printer& printer, std::string_view bytes) {
  for (char c : bytes) printer.sendByte(static_cast<std::uint8_t>(c));
}
void onHardcopyKey(Console& console, Printer& printer) { printScreen(console, printer, 1, 0); }
}  // namespace kov
