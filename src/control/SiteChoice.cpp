#include "control/SiteChoice.h"
#include "control/ScreenKeyOffers.h"

#include <chrono>
#include <vector>

#include "control/SiteOption.h"
#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "records/ProgramEnd.h"
#include "sites/CoordinateSite.h"
#include "sites/GpsSite.h"
#include "sites/SiteLoader.h"
#include "sites/SiteSelection.h"
#include "sites/SiteSource.h"
#include "sites/SiteTakeOver.h"

namespace kov {

namespace {

// The built-in site's name, a text of the program like its labels.
constexpr const char* kDefaultSiteName = textId("福島の裏磐梯の浄土平の東端です");

// How long a read-out waits for the receiver's first fix.
constexpr std::chrono::seconds kFixLimit{30};

// Without a screen, or with one that only shows, there is no selection: a file of one
// site gives that site.
std::int16_t onlySite(const SiteTable& table) {
  if (table.count == 1) return 1;
  if (table.count == 0) throw FatalError(table.fileRead + ": holds no site");
  throw UsageError("the site file holds " + std::to_string(table.count) +
                   " sites: name one with --site=N or --site=NAME");
}

// A site that no file gave stands alone as the table's entry 0.
void standAlone(SiteTable& table, const SiteRecord& record) {
  table.sites[0] = record;
  table.count = 0;
  table.pageRows = 0;
  table.usingDefault = 0;
  table.selected = 0;
}

// What --site=TEXT gave when no site has that name and the text may have been meant as
// coordinates: why it is not coordinates either.
std::string notCoordinates(const std::string& text) {
  if (!mightBeCoordinates(text)) return {};
  std::string why;
  coordinateSite(text, why);
  return "nor is it coordinates: " + why;
}

[[noreturn]] void refuseReadOut(Console& console, const std::string& refusal) {
  std::vector<std::string> notes = console.endNotes();
  std::erase(notes, defaultSiteNote(refusal));
  console.clearEndNotes();
  for (std::string& note : notes) console.noteForTheEnd(std::move(note));
  throw FatalError(refusal + "; no values are given (the built-in default site does not stand in for it)");
}

// The site files, as the original chose among their sites, with --site in place of the
// selection screen.
class FileSource : public SiteSource {
 public:
  FileSource(Program& p, Platform& platform) : p_(p), platform_(platform) {}
  bool ownPosition() const override { return false; }
  SiteRecord take(Console& console, const TextColours& colours, const Catalogue& catalogue) override {
    Program& p = p_;
    if (p.options.file) p.settings.dataPath = *p.options.file;
    loadSiteTable(p.sites, p.settings, console, platform_.files, platform_.environment, catalogue);
    const bool named = !p.settings.dataFile.empty() || !p.settings.dataPath.empty();
    // A read-out never computes for a site that the user did not ask for: the file's
    // refusal is its one line, in place of the note that the built-in site is used.
    if (p.options.readOut() && named && p.sites.usingDefault == 1) refuseReadOut(console, p.sites.refusal);
    if (p.options.site)
      p.sites.selected = siteFromOption(p.sites, *p.options.site, notCoordinates(*p.options.site));
    else if (p.sites.usingDefault == 1)
      p.sites.selected = 0;
    else if (p.options.readOut() || !console.takesKeys())
      p.sites.selected = onlySite(p.sites);
    else {
      offerKeys(platform_, siteScreenKeys(catalogue));
      selectSite(p.sites, console, colours, catalogue);
    }
    return p.sites.sites.at(static_cast<std::size_t>(p.sites.selected));
  }

 private:
  Program& p_;
  Platform& platform_;
};

// The source that --site names: coordinates, gps, else the files.
std::unique_ptr<SiteSource> sourceOf(Program& p, Platform& platform) {
  const std::optional<std::string>& option = p.options.site;
  if (option && looksLikeCoordinates(*option)) return coordinateSource(*option);
  if (const auto service = option ? gpsService(*option) : std::nullopt)
    return receiverSource(openGpsd(service->host, service->port), !p.options.readOut(), kFixLimit);
  return std::make_unique<FileSource>(p, platform);
}

std::shared_ptr<const Zone> zoneNamed(const std::string& text) {
  if (auto fixed = parseFixedZone(text)) return fixed;
  return findNamedZone(text);
}

}  // namespace

void takeSite(Program& p, Platform& platform) {
  const std::unique_ptr<SiteSource> source = sourceOf(p, platform);
  const SiteRecord record = source->take(platform.console, p.colours, p.catalogue);
  const bool ownPosition = source->ownPosition();
  if (ownPosition) standAlone(p.sites, record);
  p.site = takeOverSite(record, p.settings);
  if (p.sites.usingDefault == 1 && p.site.name == sj(kDefaultSiteName)) p.site.name = sj(p.catalogue.tr(kDefaultSiteName));

  // The zone of the clock: -t and --clock=local keep the original's rules; --zone comes
  // before the file's own offset or zone name; a site of coordinates or a receiver takes
  // the machine's zone.
  std::shared_ptr<const Zone> zone;
  if (p.settings.fixedJst != 1 && !p.options.clockLocal) {
    if (p.options.zone) zone = zoneNamed(*p.options.zone);
    else if (!record.zoneName.empty()) zone = findNamedZone(record.zoneName);
    else if (ownPosition) zone = machineZone();
  }
  p.clock.useLocalTime(p.options.clockLocal);
  p.clock.useZone(zone);
  const SystemTime now = platform.clock.now();
  if (ownPosition && p.options.clockLocal && p.settings.fixedJst != 1)
    p.site.utOffsetMinutes = now.localOffsetSeconds / 60;
  if (p.options.at) p.clock.startAt(*p.options.at, p.site.utOffsetMinutes, now);
  p.site.utOffsetMinutes = p.clock.read(now, p.site.utOffsetMinutes).utOffsetMinutes;
}

}  // namespace kov
