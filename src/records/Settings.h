#pragma once
// The command-line options, read-only after start-up.
#include <cstdint>
#include <string>

namespace kov {

struct Settings {
  std::int16_t monochrome = 0;
  std::int16_t numbersOnly = 0;
  std::int16_t refraction = 0;
  std::int16_t fixedJst = 0;
  float starSize = 0;
  std::string dataFile;  // upper case, Shift-JIS bytes; empty: the default search
};

}  // namespace kov
