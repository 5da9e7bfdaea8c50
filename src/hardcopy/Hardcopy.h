#pragma once
// The screen printed as bit-image lines.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/Catalogue.h"
#include "machine/TextCell.h"

namespace kov {

class Console;
class Printer;

// Prints the text surface with the graphics planes of planeMask (bits 0..2) of the drawing
// page laid over it: 80 lines of 400 columns, the right-hand text column first. halfSize
// not 0 packs every two neighbouring dots of a column into one.
void printScreen(Console& console, Printer& printer, std::uint16_t planeMask, std::uint16_t halfSize);
void sendPrinterBytes(Printer& printer, std::string_view bytes);
// The hardcopies of a run. CTRL+P hands the screen as it stands to the printer; between
// two cycle steps the desk moves the job on without waiting and shows its outcome on row
// 25: a printer that fails its reason for about three seconds, a hardcopy that went to a
// file its name for about two. The row is put back afterwards. The clock never stops for
// any of it.
class HardcopyDesk {
 public:
  // The trap handler bound to CTRL+P; the key does nothing while a job is being written.
  void onKey(Console& console, Printer& printer, const Catalogue& catalogue = japaneseCatalogue());
  // Once per cycle step, with the time of the step.
  void tend(Console& console, Printer& printer, std::chrono::steady_clock::time_point now,
            const Catalogue& catalogue = japaneseCatalogue());
  // The screen was cleared (the daily computation): no row to put back.
  void screenCleared();
  bool printing() const { return printing_; }
  bool messageShown() const { return messageUp_; }

 private:
  void showMessage(Console& console, const std::string& sjis, std::chrono::milliseconds duration);
  void putRowBack(Console& console);
  bool printing_ = false, messageUp_ = false, messageTimed_ = false;
  std::chrono::milliseconds messageFor_{};
  std::chrono::steady_clock::time_point messageUntil_{};
  std::array<TextCell, kTextColumns> saved_{};
};

}  // namespace kov
