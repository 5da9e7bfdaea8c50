// The long options on any arguments (NUL separates them): a clear error or a record
// whose every value is in range.
#include <cstdint>
#include <string>
#include <vector>

#include "astro/StarModel.h"
#include "control/LongOptions.h"

namespace {
// In range, and in the years of the star-place model in force.
bool sound(const kov::TimeRequest& r, bool precise) {
  const kov::CivilTime& t = r.time;
  return (precise ? kov::kPreciseYears : kov::kModel1992Years).holds(t.year) && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
         t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  const std::size_t before = args.size();
  try {
    const kov::LongOptions o = kov::takeLongOptions(args);
    if (args.size() > before) __builtin_trap();
    for (const std::string& rest : args)
      if (rest.size() > 2 && rest[0] == '-' && rest[1] == '-') __builtin_trap();  // every long option taken
    if (o.at && !sound(*o.at, o.precise)) __builtin_trap();
    if (o.table && (!sound(o.table->from, o.precise) || !sound(o.table->to, o.precise) || o.table->stepMinutes < 1))
      __builtin_trap();
    if (o.servePort < 1 || o.servePort > 65535 || o.serveAddress.empty()) __builtin_trap();
    if (o.site && o.site->empty()) __builtin_trap();
  } catch (const kov::LongOptionError& e) {
    if (std::string(e.what()).find('\n') != std::string::npos) __builtin_trap();  // one line
  }
  return 0;
}
