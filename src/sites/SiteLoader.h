#pragma once
// Site data files and their loader.
#include <cstdint>
#include <string>
#include <string_view>

#include "records/Settings.h"
#include "records/SiteRecord.h"
#include "lang/Catalogue.h"
#include "platform/Files.h"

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
// Reads the sites of one file into entries 1 to count with a progress display. A line
// (a list-form site) that cannot be a site is told on the progress screen and as an end
// note naming the file and the line, and left out; blank lines are passed over. A file
// that cannot be opened or read to the end, or whose lines are all left out, leaves the
// default site in use (see refuseSiteFile).
void readSiteFile(SiteTable& table, const std::string& path, SiteForm form, Console& console, FileSystem& files,
                  const Catalogue& catalogue = japaneseCatalogue());
// The remaining percentage the progress display shows before a site is read.
float remainingPercent(std::int64_t bytesConsumed, std::int64_t length);
// False when the line cannot give a site (the loader then leaves it out).
bool parseSiteLine(std::string_view line, SiteRecord& record);
// The next ten list-form items of the file, all read whatever they hold; a site when each
// number fits its 16-bit field. The record is left as it was unless a site is read.
enum class ListSiteRead { site, outOfRange, cutShort, blank };  // blank: only blanks and line ends to the end
ListSiteRead readListSiteItems(TextFile& file, SiteRecord& record);
bool readSiteItems(TextFile& file, SiteRecord& record);
void useDefaultSite(SiteTable& table);
// The default site in place of a file that gives none: `refusal` (one line naming the
// file and why) is kept in the table and told at the end with defaultSiteNote.
void refuseSiteFile(SiteTable& table, Console& console, const std::string& refusal);
std::string defaultSiteNote(const std::string& refusal);
// Row 25 of the clock screen while the built-in site is in use: that it is the built-in
// site in Japan, and how to give one's own.
void writeDefaultSiteNotice(Console& console, const Catalogue& catalogue, int colour);

}  // namespace kov
