#pragma once
// Site data files and their loader.
#include <string>
#include <string_view>

#include "control/Settings.h"
#include "platform/Files.h"
#include "sites/SiteRecord.h"

namespace kov {

class Console;
class Environment;

enum class SiteForm { line, list };

// The directory prefix of every data file: KOV followed by "\" when set, else empty.
std::string dataDirectoryPrefix(const Environment& env);
void loadSiteTable(SiteTable& table, const Settings& settings, Console& console, FileSystem& files,
                   const Environment& env);
SiteForm classifySiteFile(std::string_view line);
// False when the line cannot give a site (the loader then takes the default site).
bool parseSiteLine(std::string_view line, SiteRecord& record);
bool readSiteItems(TextFile& file, SiteRecord& record);
void useDefaultSite(SiteTable& table);

}  // namespace kov
