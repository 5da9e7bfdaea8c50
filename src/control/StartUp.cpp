#include <exception>
#include <string>

#include "records/ProgramEnd.h"
#include "astro/TimeScales.h"
#include "display/ScreenSetUp.h"
#include "sites/RefractionTable.h"
#include "control/CommandLine.h"
#include "control/LanguageOption.h"
#include "control/Program.h"
#include "control/SiteChoice.h"

namespace kov {

void startUp(Program& p, Platform& platform, std::string_view commandTail, const LongOptions& options) {
  p.setUp.options = options;
  p.setUp.catalogue = catalogueInForce(options.lang, platform.environment);
  Console& console = platform.console;
  p.screen.templates = makeTemplates();
  parseCommandLine(prepareCommandText(commandTail), p.setUp.settings, console, p.setUp.catalogue);
  p.setUp.commandLineMessages = console.transcript();

  // Any failure in the request for colour mode 3 or in the colour set-up leads to the
  // monochrome set-up, run from its first step.
  bool colourDone = false;
  try {
    console.requestScreen(3);
    if (!p.setUp.settings.monochrome) {
      setUpColourScreen(console, p.screen.scheme, p.screen.colours, p.setUp.catalogue);
      colourDone = true;
    }
  } catch (const std::exception&) {
    colourDone = false;
  }
  if (!colourDone) setUpMonochromeScreen(console, p.screen.scheme, p.screen.colours, p.setUp.catalogue);
  console.showFor(std::chrono::seconds(1));  // the title stays up for a moment

  p.screen.geometry = buildReticleGeometry();
  takeSite(p, platform);
  p.screen.reticle = makeReticle(*reticleKindNamed(p.setUp.options.reticle));
  p.setUp.calibration = FinderCalibration{p.setUp.options.finderRotationDeg, p.setUp.options.finderMirror};
  p.setUp.model = p.setUp.options.precise
                      ? makePreciseModel(PreciseConditions{p.setUp.settings.refraction, p.setUp.options.pressureHpa,
                                                           p.setUp.options.temperatureC})
                      : makeModel1992();
  if (p.setUp.settings.refraction && !p.setUp.options.precise)
    p.values.finder.poleRefraction =
        readPoleRefraction(p.values.site.latitude, platform.files, refractionTableFolders(platform.environment));
  else
    p.values.finder.poleRefraction = 0;
}

void runProgram(Platform& platform, std::string_view commandTail, const LongOptions& options) {
  // The site table alone holds 301 records: keep the records off the stack.
  auto program = std::make_unique<Program>();
  startUp(*program, platform, commandTail, options);
  runCycles(*program, platform);
}

}  // namespace kov
