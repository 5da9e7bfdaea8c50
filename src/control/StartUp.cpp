#include <exception>
#include <string>

#include "astro/TimeScales.h"
#include "control/CommandLine.h"
#include "control/LanguageOption.h"
#include "control/Program.h"
#include "control/SiteOption.h"
#include "records/ProgramEnd.h"
#include "display/ScreenSetUp.h"
#include "sites/SiteLoader.h"
#include "sites/RefractionTable.h"
#include "sites/SiteSelection.h"
#include "sites/SiteTakeOver.h"

namespace kov {

namespace {
// Without a screen, or with one that only shows, there is no selection: a file of one
// site gives that site.
std::int16_t onlySite(const SiteTable& table) {
  if (table.count == 1) return 1;
  throw UsageError("the site file holds " + std::to_string(table.count) +
                   " sites: name one with --site=N or --site=NAME");
}
}  // namespace

void startUp(Program& p, Platform& platform, std::string_view commandTail, const LongOptions& options) {
  p.options = options;
  p.catalogue = catalogueInForce(options.lang, platform.environment);
  Console& console = platform.console;
  p.templates = makeTemplates();
  parseCommandLine(prepareCommandText(commandTail), p.settings, console);
  p.commandLineMessages = console.transcript();

  // Any failure in the request for colour mode 3 or in the colour set-up leads to the
  // monochrome set-up, run from its first step.
  bool colourDone = false;
  try {
    console.requestScreen(3);
    if (p.settings.monochrome != 1) {
      setUpColourScreen(console, p.scheme, p.colours);
      colourDone = true;
    }
  } catch (const std::exception&) {
    colourDone = false;
  }
  if (!colourDone) setUpMonochromeScreen(console, p.scheme, p.colours);
  console.showFor(std::chrono::seconds(1));  // the title stays up for a moment

  p.geometry = buildReticleGeometry();
  loadSiteTable(p.sites, p.settings, console, platform.files, platform.environment);
  if (p.options.site)
    p.sites.selected = siteFromOption(p.sites, *p.options.site);
  else if (p.sites.usingDefault == 1)
    p.sites.selected = 0;
  else if (p.options.readOut() || !console.takesKeys())
    p.sites.selected = onlySite(p.sites);
  else
    selectSite(p.sites, console, p.colours);
  p.site = takeOverSite(p.sites.sites.at(static_cast<std::size_t>(p.sites.selected)), p.settings);
  p.clock.useLocalTime(p.options.clockLocal);
  if (p.options.at) p.clock.startAt(*p.options.at, p.site.utOffsetMinutes, platform.clock.now());
  p.model = p.options.precise ? makePreciseModel(PreciseConditions{p.settings.refraction == 1}) : makeModel1992();
  if (p.settings.refraction == 1 && !p.options.precise)
    p.finder.poleRefraction =
        readPoleRefraction(p.site.latitude, platform.files, refractionTableFolders(platform.environment));
  else
    p.finder.poleRefraction = 0;
}

void runProgram(Platform& platform, std::string_view commandTail, const LongOptions& options) {
  // The site table alone holds 301 records: keep the records off the stack.
  auto program = std::make_unique<Program>();
  startUp(*program, platform, commandTail, options);
  runCycles(*program, platform);
}

}  // namespace kov
