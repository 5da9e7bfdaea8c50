#include <cstdio>
#include <string>

#include "astro/TimeScales.h"
#include "control/Program.h"
#include "display/Panels.h"
#include "control/FinderDialValues.h"
#include "display/DialFields.h"
#include "hardcopy/Hardcopy.h"
#include "control/ScreenKeyOffers.h"
#include "machine/Keyboard.h"
#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "records/Calendar.h"
#include "sites/SiteLoader.h"

namespace kov {

namespace {
constexpr std::uint8_t kHardcopyShift = shiftKey::ctrl;  // CTRL alone, no lock keys
constexpr std::uint8_t kHardcopyScan = scan::p;

// The reticle's scale for the site's hemisphere.
float unitsPerArcmin(const Program& p) { return p.geometry.unitsPerArcmin[p.site.southern == 1 ? 1 : 0]; }

// The UTC instant of a clock reading of the site's zone time.
UtcInstant utcOf(const Program& p, const ZoneTime& now) {
  return utcFromZoneTime(now.year, now.month, now.day, now.secondsSinceMidnight, p.site.utOffsetMinutes);
}

PanelInputs panelInputs(const Program& p) {
  PanelInputs in{p.settings, p.site, p.time, p.finder, p.scheme, p.colours, p.templates, p.options.at.has_value(),
                 p.options.precise, p.catalogue};
  in.originalReticle = p.reticle->original();
  return in;
}

ReticleScene reticleScene(Program& p) {
  return ReticleScene{p.site,     p.finder, p.geometry,    p.settings,
                      p.scheme,   p.calibration, p.markers, p.stepInstant,
                      static_cast<int>(p.time.year)};
}

// The clock-dial values and the horizon notice of a step, where they are shown.
void writeFinderDial(Program& p, Console& console) {
  if (dialFieldsShown(p))
    writeDialFields(console, dialReadingOf(p, zoneSecondsOf(p.time)), p.settings.numbersOnly == 1, p.scheme,
                    p.dialTexts, p.catalogue);
  writeHorizonNotice(console, p.finder, p.scheme, p.horizonNoticeShown, p.catalogue);
}

// The model in force serves the date of the reading (the zone date, as the user writes
// it), or the run ends with a message that says what to do (a clock past the 1992
// model's last year, say).
void checkModelServes(const Program& p, const ZoneTime& now) {
  const YearRange years = p.model->years();
  if (years.holds(now.year)) return;
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month, now.day);
  throw UsageError(std::string("the clock reads ") + date + ", outside the years " + std::to_string(years.first) +
                   " to " + std::to_string(years.last) +
                   (p.options.precise ? std::string(" of the precise model")
                                      : " of the 1992 model; --precise serves " + std::to_string(kPreciseYears.first) +
                                            " to " + std::to_string(kPreciseYears.last)));
}
}  // namespace

void computeDay(Program& p, const ZoneTime& now) {
  checkModelServes(p, now);
  computeDailyTime(p.site, now, p.time);
  p.stepInstant = utcOf(p, now);
  p.model->daily(p.site, p.stepInstant, p.time, p.finder);
}

void computeStep(Program& p, const ZoneTime& now) {
  computeCycleTimes(p.site, now, p.time);
  p.stepInstant = utcOf(p, now);
  p.model->step(p.site, p.stepInstant, unitsPerArcmin(p), p.time, p.finder);
}

ZoneTime readClock(const Program& p, Platform& platform) {
  return p.clock.read(platform.clock.now(), p.site.utOffsetMinutes);
}

void dailyComputation(Program& p, Platform& platform) {
  Console& console = platform.console;
  // Date and hour come from one reading, so that a computation across midnight never
  // mixes two days.
  const ZoneTime now = readClock(p, platform);
  p.site.utOffsetMinutes = now.utOffsetMinutes;  // a zone's summer time starts or ends here
  computeDay(p, now);
  console.clearScreen();
  p.hardcopy.screenCleared();
  p.horizonNoticeShown = false;
  p.dialTexts = {};
  Printer& printer = platform.printer;
  HardcopyDesk& desk = p.hardcopy;
  const Catalogue& catalogue = p.catalogue;
  console.defineTrapKey(kHardcopyShift, kHardcopyScan,
                        [&console, &printer, &desk, &catalogue] { desk.onKey(console, printer, catalogue); });
  console.enableTrap();
  const PanelInputs in = panelInputs(p);
  if (p.settings.numbersOnly == 1) {
    writeNumbersOnlyPanel(console, in);
  } else {
    writeGraphicPanel(console, in);
    if (!p.reticle->original()) p.reticle->drawLabels(console, reticleScene(p));
    p.reticle->draw(console, reticleScene(p));
  }
  writeClockNotice(console, in);
  if (p.sites.usingDefault == 1) writeDefaultSiteNotice(console, p.catalogue, p.scheme.labelColour);
  if (p.dailyComputationDone) p.dailyComputationDone(p, now);
}

bool checkDayChange(Program& p, Platform& platform) { return isNewUtDay(p, readClock(p, platform)); }

bool isNewUtDay(const Program& p, const ZoneTime& now) {
  // A zone's summer time that starts or ends needs the daily computation too.
  return now.utDay != p.time.dailyUtDay || now.utOffsetMinutes != p.site.utOffsetMinutes;
}

void pollKeys(Program& p, Platform& platform) {
  Console& console = platform.console;
  // A hardcopy moves on between steps, and its message comes and goes, while the clock runs.
  if (p.hardcopy.printing() || p.hardcopy.messageShown())
    p.hardcopy.tend(console, platform.printer, std::chrono::steady_clock::now(), p.catalogue);
  p.keyCode = console.latestKeyCode();
  console.takeTypeAhead();  // keeps the buffer from filling; the character is not used
  if (p.keyCode == scan::esc || p.keyCode == scan::q) endProgram(platform);
}

void endProgram(Platform& platform) {
  Console& console = platform.console;
  console.gfxSelectPages(1, 0);
  console.clearScreen();
  console.gfxSelectPages(0, 1);
  console.clearScreen();
  console.writeLine(sj(" KOV.EXE  ver. 1.41"));
  console.writeLine("");
  endWithStatus(0);
}

// Each step reads the clock once: the day check and the values use the same instant, so
// that a step at UT midnight never joins the new day's time to the old day's sidereal time.
bool graphicCycleStep(Program& p, Platform& platform) {
  Console& console = platform.console;
  const ZoneTime now = readClock(p, platform);
  if (isNewUtDay(p, now)) return false;
  setReticleView(console);
  computeStep(p, now);
  p.reticle->drawMarker(console, reticleScene(p));
  writeGraphicValues(console, panelInputs(p));
  writeFinderDial(p, console);
  pollKeys(p, platform);
  return true;
}

bool numbersOnlyCycleStep(Program& p, Platform& platform) {
  const ZoneTime now = readClock(p, platform);
  if (isNewUtDay(p, now)) return false;
  const float shownDay = p.time.day;
  computeStep(p, now);
  const PanelInputs in = panelInputs(p);
  writeNumbersOnlyValues(platform.console, in);
  // The zone date turns at the site's midnight, hours before the UT date may.
  if (p.time.day != shownDay) writeNumbersOnlyDate(platform.console, in);
  writeFinderDial(p, platform.console);
  pollKeys(p, platform);
  return true;
}

void runCycles(Program& p, Platform& platform) {
  Console& console = platform.console;
  for (;;) {
    dailyComputation(p, platform);
    offerKeys(platform, clockScreenKeys(p.catalogue));
    if (p.settings.numbersOnly == 1) {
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
