#pragma once
// The command-line options, read-only after start-up.
#include <string>

namespace kov {

struct Settings {
  bool monochrome = false;   // -d
  bool numbersOnly = false;  // -n
  bool refraction = false;   // -r
  bool fixedJst = false;     // -t: the clock on UT + 9 h
  float starSize = 0;        // -s: the marker size; its radius is 1.2 x this, reticle units
  std::string dataFile;  // upper case, Shift-JIS bytes; empty: the default search
  std::string dataPath;  // --file: a POSIX path taken as it is when dataFile is empty; empty: none
};

}  // namespace kov
