#include "astro/Refraction.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/ProgramEnd.h"

namespace kov {

namespace {

const char kTableName[] = "taikisa.dat";

// The name as the user would find it on this system, safe to print on one line.
std::string shownName(const std::string& dosName) {
  std::string shown;
  for (char c : dosName) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\')
      shown += '/';
    else if (u < 0x20 || u == 0x7F)
      shown += '?';
    else
      shown += c;
  }
  return shown;
}

[[noreturn]] void fail(const std::string& what, const std::string& dosName, int line) {
  throw FatalError("refraction table " + shownName(dosName) + ", line " + std::to_string(line) + ": " + what);
}

}  // namespace

float lookUpRefraction(const Settings& settings, const ActiveSite& site, FileSystem& files,
                       const std::string& directoryPrefix) {
  if (settings.refraction != 1) return 0;
  const std::string name = directoryPrefix + kTableName;
  std::unique_ptr<TextFile> file = files.open(name);
  if (!file) throw FatalError(std::string("refraction table ") + kTableName + " not found (looked for " + shownName(name) + ")");

  std::int16_t previousKey = 0;
  float previousValue = 0;
  float poleRefraction = 0;
  while (!file->atEnd()) {
    const int line = file->lineNumber();
    const std::string keyItem = file->readNumberItem();
    const double key = std::nearbyint(readNumber(keyItem));
    if (!(key >= -32768.0 && key <= 32767.0))
      fail("altitude " + shownName(keyItem.substr(0, 24)) + " out of range (-32768 to 32767)", name, line);
    if (file->atEnd()) fail("record cut short (an altitude without its refraction)", name, line);
    const float value = readSingle(file->readNumberItem());
    const auto altitudeKey = static_cast<std::int16_t>(key);

    if (altitudeKey >= site.latitude && previousKey <= site.latitude) poleRefraction = previousValue;
    previousKey = altitudeKey;
    previousValue = value;
  }
  return poleRefraction;
}

}  // namespace kov
