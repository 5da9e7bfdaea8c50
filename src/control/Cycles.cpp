#include "astro/TimeScales.h"
#include "control/Program.h"
#include "display/Panels.h"
#include "hardcopy/Hardcopy.h"
#include "machine/Keyboard.h"
#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "records/Calendar.h"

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
  return PanelInputs{p.settings, p.site, p.time, p.finder, p.scheme, p.colours, p.templates, p.options.at.has_value(),
                     p.options.precise, p.catalogue};
}
}  // namespace

void computeDay(Program& p, const ZoneTime& now) {
  computeDailyTime(p.site, now, p.time);
  p.model->daily(p.site, utcOf(p, now), p.time, p.finder);
}

void computeStep(Program& p, const ZoneTime& now) {
  computeCycleTimes(p.site, now, p.time);
  p.model->step(p.site, utcOf(p, now), unitsPerArcmin(p), p.time, p.finder);
}

ZoneTime readClock(const Program& p, Platform& platform) {
  return p.clock.read(platform.clock.now(), p.site.utOffsetMinutes);
}

void dailyComputation(Program& p, Platform& platform) {
  Console& console = platform.console;
  // Date and hour come from one reading, so that a computation across midnight never
  // mixes two days.
  const ZoneTime now = readClock(p, platform);
  computeDay(p, now);
  console.clearScreen();
  Printer& printer = platform.printer;
  console.defineTrapKey(kHardcopyShift, kHardcopyScan, [&console, &printer] { onHardcopyKey(console, printer); });
  console.enableTrap();
  const PanelInputs in = panelInputs(p);
  if (p.settings.numbersOnly == 1) {
    writeNumbersOnlyPanel(console, in);
  } else {
    writeGraphicPanel(console, in);
    drawReticle(console, p.site.southern, p.geometry, p.scheme);
  }
  writeClockNotice(console, in);
  if (p.dailyComputationDone) p.dailyComputationDone(p, now);
}

bool checkDayChange(Program& p, Platform& platform) {
  return readClock(p, platform).utDay != p.time.dailyUtDay;
}

void pollKeys(Program& p, Platform& platform) {
  Console& console = platform.console;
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

bool graphicCycleStep(Program& p, Platform& platform) {
  Console& console = platform.console;
  if (checkDayChange(p, platform)) return false;
  setReticleView(console);
  computeStep(p, readClock(p, platform));
  drawStarMarker(console, p.markers, p.finder, p.site, p.geometry, p.settings, p.scheme);
  writeGraphicValues(console, panelInputs(p));
  pollKeys(p, platform);
  return true;
}

bool numbersOnlyCycleStep(Program& p, Platform& platform) {
  if (checkDayChange(p, platform)) return false;
  computeStep(p, readClock(p, platform));
  writeNumbersOnlyValues(platform.console, panelInputs(p));
  pollKeys(p, platform);
  return true;
}

void runCycles(Program& p, Platform& platform) {
  Console& console = platform.console;
  for (;;) {
    dailyComputation(p, platform);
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
