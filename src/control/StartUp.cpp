#include <exception>
#include <string>

#include "astro/TimeScales.h"
#include "control/CommandLine.h"
#include "control/LanguageOption.h"
#include "control/Program.h"
#include "control/SiteChoice.h"
#include "records/ProgramEnd.h"
#include "display/ScreenSetUp.h"
#include "sites/RefractionTable.h"

namespace kov {

void startUp(Program& p, Platform& platform, std::string_view commandTail, const LongOptions& options) {
  p.options = options;
  p.catalogue = catalogueInForce(options.lang, platform.environment);
  Console& console = platform.console;
  p.templates = makeTemplates();
  parseCommandLine(prepareCommandText(commandTail), p.settings, console, p.catalogue);
  p.commandLineMessages = console.transcript();

  // Any failure in the request for colour mode 3 or in the colour set-up leads to the
  // monochrome set-up, run from its first step.
  bool colourDone = false;
  try {
    console.requestScreen(3);
    if (p.settings.monochrome != 1) {
      setUpColourScreen(console, p.scheme, p.colours, p.catalogue);
      colourDone = true;
    }
  } catch (const std::exception&) {
    colourDone = false;
  }
  if (!colourDone) setUpMonochromeScreen(console, p.scheme, p.colours, p.catalogue);
  console.showFor(std::chrono::seconds(1));  // the title stays up for a moment

  p.geometry = buildReticleGeometry();
  takeSite(p, platform);
  p.reticle = makeReticle(*reticleKindNamed(p.options.reticle));
  p.calibration = FinderCalibration{p.options.finderRotationDeg, p.options.finderMirror};
  p.model = p.options.precise ? makePreciseModel(PreciseConditions{p.settings.refraction == 1, p.options.pressureHpa,
                                                                           p.options.temperatureC})
                              : makeModel1992();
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
