// Numeric templates with any template text and items.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/Templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t split = std::min<std::size_t>(data[0], size - 1);
  const std::string tmpl(reinterpret_cast<const char*>(data) + 1, split);
  std::vector<kov::FormatItem> items;
  for (std::size_t i = 1 + split; i + 4 <= size && items.size() < 8; i += 4) {
    float v;
    std::memcpy(&v, data + i, 4);
    if (data[i] & 1)
      items.emplace_back(std::string(reinterpret_cast<const char*>(data) + i, 2));
    else
      items.emplace_back(v);
  }
  const std::string out = kov::formatTemplate(tmpl, items);
  if (out.size() > 100000) __builtin_trap();
  return 0;
}
