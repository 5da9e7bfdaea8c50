#include <cstdio>
#include <string>

#include "records/Calendar.h"
#include "records/ProgramEnd.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "astro/TimeScales.h"
#include "display/DialFields.h"
#include "display/Panels.h"
#include "sites/SiteLoader.h"
#include "hardcopy/Hardcopy.h"
#include "control/FinderDialValues.h"
#include "control/Program.h"
#include "control/ScreenKeyOffers.h"

namespace kov {

namespace {
constexpr std::uint8_t kHardcopyShift = shiftKey::ctrl;  // CTRL alone, no lock keys
constexpr std::uint8_t kHardcopyScan = scan::p;

// The reticle's scale for the site's hemisphere.
float unitsPerArcmin(const ReticleGeometry& geometry, const ActiveSite& site) {
  return geometry.unitsPerArcmin[site.southern ? 1 : 0];
}

// The UTC instant of a clock reading of the site's zone time.
UtcInstant utcOf(const ActiveSite& site, const ZoneTime& now) {
  return utcFromZoneTime(now.year, now.month, now.day, now.secondsSinceMidnight, site.utOffsetMinutes);
}

PanelInputs panelInputs(const Program& p) {
  PanelInputs in{p.setUp.settings,        p.values.site,    p.values.time,      p.values.finder,
                 p.screen.scheme,         p.screen.colours, p.screen.templates, p.setUp.options.at.has_value(),
                 p.setUp.options.precise, p.setUp.catalogue};
  in.originalReticle = p.screen.reticle->original();
  return in;
}

ReticleScene reticleScene(Program& p) {
  return ReticleScene{p.values.site,    p.values.finder,      p.screen.geometry,
                      p.setUp.settings, p.screen.scheme,      p.setUp.calibration,
                      p.screen.markers, p.values.stepInstant, static_cast<int>(p.values.time.year)};
}

// The clock-dial values and the horizon notice of a step, where they are shown.
void writeFinderDial(Program& p, Console& console) {
  if (dialFieldsShown(p))
    writeDialFields(console, dialReadingOf(p.setUp, p.values, zoneSecondsOf(p.values.time)),
                    p.setUp.settings.numbersOnly, p.screen.scheme, p.screen.dialTexts, p.setUp.catalogue);
  writeHorizonNotice(console, p.values.finder, p.screen.scheme, p.screen.horizonNoticeShown, p.setUp.catalogue);
}

// The model in force serves the date of the reading (the zone date, as the user writes
// it), or the run ends with a message that says what to do (a clock past the 1992
// model's last year, say).
void checkModelServes(const RunSetUp& setUp, const ZoneTime& now) {
  const YearRange years = setUp.model->years();
  if (years.holds(now.year)) return;
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month, now.day);
  throw UsageError(std::string("the clock reads ") + date + ", outside the years " + std::to_string(years.first) +
                   " to " + std::to_string(years.last) +
                   (setUp.options.precise
                        ? std::string(" of the precise model")
                        : " of the 1992 model; --precise serves " + std::to_string(kPreciseYears.first) + " to " +
                              std::to_string(kPreciseYears.last)));
}
}  // namespace

void computeDay(const RunSetUp& setUp, RunValues& values, const ZoneTime& now) {
  checkModelServes(setUp, now);
  computeDailyTime(values.site, now, values.time);
  values.stepInstant = utcOf(values.site, now);
  setUp.model->daily(values.site, values.stepInstant, values.time, values.finder);
}

void computeStep(const RunSetUp& setUp, const ReticleGeometry& geometry, RunValues& values, const ZoneTime& now) {
  computeCycleTimes(values.site, now, values.time);
  values.stepInstant = utcOf(values.site, now);
  setUp.model->step(values.site, values.stepInstant, unitsPerArcmin(geometry, values.site), values.time, values.finder);
}

ZoneTime readClock(const RunSetUp& setUp, const ActiveSite& site, Platform& platform) {
  return setUp.clock.read(platform.clock.now(), site.utOffsetMinutes);
}

void dailyComputation(Program& p, Platform& platform) {
  Console& console = platform.console;
  // Date and hour come from one reading, so that a computation across midnight never
  // mixes two days.
  const ZoneTime now = readClock(p.setUp, p.values.site, platform);
  p.values.site.utOffsetMinutes = now.utOffsetMinutes;  // a zone's summer time starts or ends here
  computeDay(p.setUp, p.values, now);
  console.clearScreen();
  p.screen.hardcopy.screenCleared();
  p.screen.horizonNoticeShown = false;
  p.screen.dialTexts = {};
  Printer& printer = platform.printer;
  HardcopyDesk& desk = p.screen.hardcopy;
  const Catalogue& catalogue = p.setUp.catalogue;
  console.defineTrapKey(kHardcopyShift, kHardcopyScan,
                        [&console, &printer, &desk, &catalogue] { desk.onKey(console, printer, catalogue); });
  console.enableTrap();
  const PanelInputs in = panelInputs(p);
  if (p.setUp.settings.numbersOnly) {
    writeNumbersOnlyPanel(console, in);
  } else {
    writeGraphicPanel(console, in);
    if (!p.screen.reticle->original()) p.screen.reticle->drawLabels(console, reticleScene(p));
    p.screen.reticle->draw(console, reticleScene(p));
  }
  writeClockNotice(console, in);
  if (p.setUp.sites.usingDefault == 1) writeDefaultSiteNotice(console, p.setUp.catalogue, p.screen.scheme.labelColour);
  if (p.dailyComputationDone) p.dailyComputationDone(p, now);
}

bool checkDayChange(Program& p, Platform& platform) {
  return isNewUtDay(p.values, readClock(p.setUp, p.values.site, platform));
}

bool isNewUtDay(const RunValues& values, const ZoneTime& now) {
  // A zone's summer time that starts or ends needs the daily computation too.
  return now.utDay != values.time.dailyUtDay || now.utOffsetMinutes != values.site.utOffsetMinutes;
}

void pollKeys(Program& p, Platform& platform) {
  Console& console = platform.console;
  // A hardcopy moves on between steps, and its message comes and goes, while the clock runs.
  if (p.screen.hardcopy.printing() || p.screen.hardcopy.messageShown())
    p.screen.hardcopy.tend(console, platform.printer, std::chrono::steady_clock::now(), p.setUp.catalogue);
  p.screen.keyCode = console.latestKeyCode();
  console.takeTypeAhead();  // keeps the buffer from filling; the character is not used
  if (p.screen.keyCode == scan::esc || p.screen.keyCode == scan::q) endProgram(platform);
}

void endProgram(Platform& platform) {
  Console& console = platform.console;
  console.gfxSelectPages(1, 0);
  console.clearScreen();
  console.gfxSelectPages(0, 1);
  console.clearScreen();
  console.writeLine(shiftJisBytes(" KOV.EXE  ver. 1.41"));
  console.writeLine("");
  endWithStatus(0);
}

// Each step reads the clock once: the day check and the values use the same instant, so
// that a step at UT midnight never joins the new day's time to the old day's sidereal time.
bool graphicCycleStep(Program& p, Platform& platform) {
  Console& console = platform.console;
  const ZoneTime now = readClock(p.setUp, p.values.site, platform);
  if (isNewUtDay(p.values, now)) return false;
  setReticleView(console);
  computeStep(p.setUp, p.screen.geometry, p.values, now);
  p.screen.reticle->drawMarker(console, reticleScene(p));
  writeGraphicValues(console, panelInputs(p));
  writeFinderDial(p, console);
  pollKeys(p, platform);
  return true;
}

bool numbersOnlyCycleStep(Program& p, Platform& platform) {
  const ZoneTime now = readClock(p.setUp, p.values.site, platform);
  if (isNewUtDay(p.values, now)) return false;
  const float shownDay = p.values.time.day;
  computeStep(p.setUp, p.screen.geometry, p.values, now);
  const PanelInputs in = panelInputs(p);
  writeNumbersOnlyValues(platform.console, in);
  // The zone date turns at the site's midnight, hours before the UT date may.
  if (p.values.time.day != shownDay) writeNumbersOnlyDate(platform.console, in);
  writeFinderDial(p, platform.console);
  pollKeys(p, platform);
  return true;
}

void runCycles(Program& p, Platform& platform) {
  Console& console = platform.console;
  for (;;) {
    dailyComputation(p, platform);
    offerKeys(platform, clockScreenKeys(p.setUp.catalogue));
    if (p.setUp.settings.numbersOnly) {
      while (numbersOnlyCycleStep(p, platform)) {
      }
    } else {
      for (;;) {
        console.gfxSelectPages(0, 1);
        if (!graphicCycleStep(p, platform)) break;
        console.gfxSelectPages(1, 0);
        if (!graphicCycleStep(p, platform)) break;
      }
    }
  }
}

}  // namespace kov
