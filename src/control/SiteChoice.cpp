#include "control/SiteChoice.h"

#include <chrono>
#include <vector>

#include "records/ProgramEnd.h"
#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "sites/CoordinateSite.h"
#include "sites/GpsSite.h"
#include "sites/SiteLoader.h"
#include "sites/SiteSelection.h"
#include "sites/SiteSource.h"
#include "sites/SiteTakeOver.h"
#include "control/ScreenKeyOffers.h"
#include "control/SiteOption.h"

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
    if (p.setUp.options.file) p.setUp.settings.dataPath = *p.setUp.options.file;
    loadSiteTable(p.setUp.sites, p.setUp.settings, console, platform_.files, platform_.environment, catalogue);
    const bool named = !p.setUp.settings.dataFile.empty() || !p.setUp.settings.dataPath.empty();
    // A read-out never computes for a site that the user did not ask for: the file's
    // refusal is its one line, in place of the note that the built-in site is used.
    if (p.setUp.options.readOut() && named && p.setUp.sites.usingDefault == 1)
      refuseReadOut(console, p.setUp.sites.refusal);
    if (p.setUp.options.site)
      p.setUp.sites.selected =
          siteFromOption(p.setUp.sites, *p.setUp.options.site, notCoordinates(*p.setUp.options.site));
    else if (p.setUp.sites.usingDefault == 1)
      p.setUp.sites.selected = 0;
    else if (p.setUp.options.readOut() || !console.takesKeys())
      p.setUp.sites.selected = onlySite(p.setUp.sites);
    else {
      offerKeys(platform_, siteScreenKeys(catalogue));
      selectSite(p.setUp.sites, console, colours, catalogue);
    }
    return p.setUp.sites.sites.at(static_cast<std::size_t>(p.setUp.sites.selected));
  }

 private:
  Program& p_;
  Platform& platform_;
};

// The source that --site names: coordinates, gps, else the files.
std::unique_ptr<SiteSource> sourceOf(Program& p, Platform& platform) {
  const std::optional<std::string>& option = p.setUp.options.site;
  if (option && looksLikeCoordinates(*option)) return coordinateSource(*option);
  if (const auto service = option ? gpsService(*option) : std::nullopt)
    return receiverSource(openGpsd(service->host, service->port), !p.setUp.options.readOut(), kFixLimit);
  return std::make_unique<FileSource>(p, platform);
}

std::shared_ptr<const Zone> zoneNamed(const std::string& text) {
  if (auto fixed = parseFixedZone(text)) return fixed;
  return findNamedZone(text);
}

}  // namespace

void takeSite(Program& p, Platform& platform) {
  const std::unique_ptr<SiteSource> source = sourceOf(p, platform);
  const SiteRecord record = source->take(platform.console, p.screen.colours, p.setUp.catalogue);
  const bool ownPosition = source->ownPosition();
  if (ownPosition) standAlone(p.setUp.sites, record);
  p.values.site = takeOverSite(record, p.setUp.settings);
  if (p.setUp.sites.usingDefault == 1 && p.values.site.name == shiftJisBytes(kDefaultSiteName))
    p.values.site.name = shiftJisBytes(p.setUp.catalogue.tr(kDefaultSiteName));

  // The zone of the clock: -t and --clock=local keep the original's rules; --zone comes
  // before the file's own offset or zone name; a site of coordinates or a receiver takes
  // the machine's zone.
  std::shared_ptr<const Zone> zone;
  if (!p.setUp.settings.fixedJst && !p.setUp.options.clockLocal) {
    if (p.setUp.options.zone) zone = zoneNamed(*p.setUp.options.zone);
    else if (!record.zoneName.empty()) zone = findNamedZone(record.zoneName);
    else if (ownPosition) zone = machineZone();
  }
  p.setUp.clock.useLocalTime(p.setUp.options.clockLocal);
  p.setUp.clock.useZone(zone);
  const SystemTime now = platform.clock.now();
  if (ownPosition && p.setUp.options.clockLocal && !p.setUp.settings.fixedJst)
    p.values.site.utOffsetMinutes = now.localOffsetSeconds / 60;
  if (p.setUp.options.at) p.setUp.clock.startAt(*p.setUp.options.at, p.values.site.utOffsetMinutes, now);
  p.values.site.utOffsetMinutes = p.setUp.clock.read(now, p.values.site.utOffsetMinutes).utOffsetMinutes;
}

}  // namespace kov
