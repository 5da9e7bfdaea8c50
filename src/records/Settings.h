#pragma once
// The command-line options, read-only after start-up.
#include <cstdint>
#include <string>

namespace kov {

struct Settings {
  std::int16_t monochrome = 0;   // -d: 1 or 0
  std::int16_t numbersOnly = 0;  // -n
  std::int16_t refraction = 0;   // -r
  std::int16_t fixedJst = 0;     // -t: the clock on UT + 9 h
  float starSize = 0;            // -s: the marker size; its radius is 1.2 x this, reticle units
  std::string dataFile;  // upper case, Shift-JIS bytes; empty: the default search
  std::string dataPath;  // --file: a POSIX path taken as it is when dataFile is empty; empty: none
};

}  // namespace kov
