#include "sites/SiteLoader.h"

#include "platform/Console.h"
#include "platform/Environment.h"

namespace kov {
std::string dataDirectoryPrefix(const Environment& env) {
  const std::string dir = env.get("KOV");
  return dir.empty() ? std::string() : dir + "\\";
}
void loadSiteTable(SiteTable& table, const Settings&, Console&, FileSystem&, const Environment&) { useDefaultSite(table); }
SiteForm classifySiteFile(std::string_view) { return SiteForm::line; }
bool parseSiteLine(std::string_view, SiteRecord&) { return false; }
bool readSiteItems(TextFile&, SiteRecord&) { return false; }
void useDefaultSite(SiteTable& table) {
  table.count = 0;
  table.usingDefault = 1;
}
}  // namespace kov
