// Zone names and fixed offsets, as --zone and the offset field of a site line take them,
// on any text: a zone that answers for any instant, or none.
#include <cstdint>
#include <string>

#include "platform/Zone.h"
#include "sites/SiteCheck.h"

namespace {
void ask(const kov::Zone& zone) {
  for (const std::int64_t t : {std::int64_t{0}, std::int64_t{1774746000}, std::int64_t{-2208988800}, std::int64_t{4102444800}})
    if (const std::int32_t m = zone.offsetMinutesAt(t); m < -24 * 60 || m > 24 * 60) __builtin_trap();
  (void)zone.universalOf(1774746000);
  (void)zone.name();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto fixed = kov::parseFixedZone(text)) ask(*fixed);
  if (kov::looksLikeZoneName(text))
    if (const auto named = kov::findNamedZone(text)) ask(*named);
  (void)kov::lineFormFault("A,1E,1N,0," + text);
  return 0;
}
