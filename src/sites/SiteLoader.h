#pragma once
// Site data files and their loader.
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/Catalogue.h"
#include "records/Settings.h"
#include "platform/Files.h"
#include "records/SiteRecord.h"

namespace kov {

class Console;
class Environment;

enum class SiteForm { line, list };

// The built-in description of the default site (Shift-JIS); bytes 21 to 89 of it are a
// fixed-column site line.
std::string defaultSiteText();
// The directory prefix of every data file: KOV followed by "\" when set, else empty.
std::string dataDirectoryPrefix(const Environment& env);
// Chooses the site file (the "-f" file, or lg.dat, japan.obs, world.obs in this order),
// reads it, or takes the default site when none can be used.
// Lines that break the site-file rules are left out, told on the progress screen (in the
// catalogue's language) and as end notes naming the file and the line.
void loadSiteTable(SiteTable& table, const Settings& settings, Console& console, FileSystem& files,
                   const Environment& env, const Catalogue& catalogue = japaneseCatalogue());
// List form when the line holds exactly nine runs of separators, else line form.
SiteForm classifySiteFile(std::string_view line);
// Reads the sites of one file into entries 1 to count with a progress display; any
// failure after the file is opened leaves the default site in use.
void readSiteFile(SiteTable& table, const std::string& path, SiteForm form, Console& console, FileSystem& files,
                  const Catalogue& catalogue = japaneseCatalogue());
// The remaining percentage the progress display shows before a site is read.
float remainingPercent(std::int64_t bytesConsumed, std::int64_t length);
// False when the line cannot give a site (the loader then takes the default site).
bool parseSiteLine(std::string_view line, SiteRecord& record);
// The next ten list-form items of the file; false when they cannot give a site.
bool readSiteItems(TextFile& file, SiteRecord& record);
void useDefaultSite(SiteTable& table);
// Row 25 of the clock screen while the built-in site is in use: that it is the built-in
// site in Japan, and how to give one's own.
void writeDefaultSiteNotice(Console& console, const Catalogue& catalogue, int colour);

}  // namespace kov
