#pragma once
// An instant of UTC as a day and the seconds into it.
#include <cstdint>

namespace kov {

struct UtcInstant {
  std::int32_t mjd = 48622;  // the Modified Julian Date of the UTC day (0 h), days
  double seconds = 0;        // seconds since 0 h UTC, in [0, 86400]
};

}  // namespace kov
