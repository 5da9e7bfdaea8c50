// The print-preview decoder on any printer stream.
#include <cstdint>
#include <string_view>

#include "hardcopy/PrintPreview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kov::PrintedPage page = kov::decodePrinterStream(std::string_view(reinterpret_cast<const char*>(data), size));
  if (page.dots.size() != static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height)) __builtin_trap();
  const kov::PrintedPage upright = kov::turnUpright(page);
  if (upright.width != page.height || upright.height != page.width) __builtin_trap();
  (void)kov::pageRgb(upright);
  // Page by page (a file that hardcopies were appended to): every page as sound.
  for (const kov::PrintedPage& p : kov::decodePrinterPages(std::string_view(reinterpret_cast<const char*>(data), size)))
    if (p.dots.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height)) __builtin_trap();
  return 0;
}
