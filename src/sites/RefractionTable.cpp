#include "sites/RefractionTable.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "records/ProgramEnd.h"
#include "sites/SiteLoader.h"

#ifndef KOV_INSTALLED_DATA_DIR
#define KOV_INSTALLED_DATA_DIR ""
#endif
#ifndef KOV_PACKAGE_DATA_DIR
#define KOV_PACKAGE_DATA_DIR ""
#endif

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

// No table needs more than one record for each of the 65536 altitudes; a file far
// beyond that is not a refraction table.
constexpr std::int64_t kMaxTableBytes = std::int64_t{64} << 20;

float poleRefractionOf(TextFile& file, const std::string& name, float latitude) {
  std::int16_t previousKey = 0;
  float previousValue = 0;
  float poleRefraction = 0;
  while (!file.atEnd()) {
    const int line = file.lineNumber();
    const std::string keyItem = file.readNumberItem();
    const double key = std::nearbyint(readNumber(keyItem));
    if (!(key >= -32768.0 && key <= 32767.0))
      fail("altitude " + shownName(keyItem.substr(0, 24)) + " out of range (-32768 to 32767)", name, line);
    if (file.atEnd() && file.failed()) break;
    if (file.atEnd()) fail("record cut short (an altitude without its refraction)", name, line);
    const float value = readSingle(file.readNumberItem());
    const auto altitudeKey = static_cast<std::int16_t>(key);

    if (altitudeKey >= latitude && previousKey <= latitude) poleRefraction = previousValue;
    previousKey = altitudeKey;
    previousValue = value;
  }
  if (file.failed()) throw FatalError("refraction table " + shownName(name) + ": cannot be read to its end");
  return poleRefraction;
}

}  // namespace

std::vector<std::string> refractionTableFolders(const Environment& env) {
  std::vector<std::string> folders{dataDirectoryPrefix(env)};
  for (std::string installed : {KOV_INSTALLED_DATA_DIR, KOV_PACKAGE_DATA_DIR}) {
    if (installed.empty()) continue;
    if (installed.back() != '/') installed += '/';
    bool known = false;
    for (const std::string& f : folders) known = known || f == installed;
    if (!known) folders.push_back(installed);
  }
  return folders;
}

float readPoleRefraction(float latitude, FileSystem& files, const std::vector<std::string>& folders) {
  std::string lookedFor;
  for (const std::string& folder : folders) {
    const std::string name = folder + kTableName;
    std::unique_ptr<TextFile> file = files.open(name);
    if (file && file->length() > kMaxTableBytes)
      throw FatalError("refraction table " + shownName(files.pathOf(name)) + ": too large (" +
                       std::to_string(file->length()) + " bytes; a table is at most 64 MiB)");
    if (file) return poleRefractionOf(*file, name, latitude);
    if (!files.openFoundNothing(name)) throw FatalError("refraction table " + shownName(files.openFailure(name)));
    lookedFor += (lookedFor.empty() ? "" : ", ") + shownName(name);
  }
  throw FatalError(std::string("refraction table ") + kTableName + " not found (looked for " + lookedFor + ")");
}

}  // namespace kov
