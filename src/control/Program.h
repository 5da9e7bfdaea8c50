#pragma once
// The records of one run of the program and its spine: start-up, the daily
// computation, the two main cycles and the end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/ActiveSite.h"
#include "records/ColourScheme.h"
#include "records/FinderState.h"
#include "records/Settings.h"
#include "records/SiteRecord.h"
#include "records/TimeState.h"
#include "records/UtcInstant.h"
#include "lang/Catalogue.h"
#include "platform/Platform.h"
#include "astro/FinderDial.h"
#include "astro/StarModel.h"
#include "reticle/Reticle.h"
#include "reticle/ReticleDrawing.h"
#include "reticle/ReticleGeometry.h"
#include "display/DialFields.h"
#include "display/Templates.h"
#include "hardcopy/Hardcopy.h"
#include "control/LongOptions.h"
#include "control/ZoneClock.h"

namespace kov {

// What the run was started with: read from the command line, the environment and the
// files before the first daily computation, and not changed afterwards (the clock is set
// up when the site is taken over).
struct RunSetUp {
  Settings settings;
  LongOptions options;  // the long options of the command line, read before the rest
  Catalogue catalogue;  // the texts of the screens in the language in force (--lang, locale)
  ZoneClock clock;      // set up when the site is taken over
  std::vector<std::string> commandLineMessages;  // what the option scanner wrote (Shift-JIS)
  SiteTable sites;
  // The star-place model, chosen at start-up (--precise: the rigorous one).
  std::unique_ptr<StarModel> model = makeModel1992();
  // The calibration of the user's finder (--finder-rotation, --finder-mirror).
  FinderCalibration calibration;
};

// What the run computes: the site in force and the values of the latest daily
// computation and step.
struct RunValues {
  ActiveSite site;
  TimeState time;
  FinderState finder;
  UtcInstant stepInstant;  // the instant of the latest computation
};

// What the screens hold between steps.
struct ScreenState {
  ReticleGeometry geometry;
  ColourScheme scheme;
  TextColours colours;
  MarkerSlots markers;
  Templates templates;
  // The finder's reticle, chosen at start-up (--reticle), and whether row 25 says that the
  // star is below the horizon.
  std::unique_ptr<Reticle> reticle = makeReticle(ReticleKind::original);
  bool horizonNoticeShown = false;
  DialFieldTexts dialTexts;  // the clock-dial values on the screen
  std::int16_t keyCode = 0;  // the key code read by the latest poll
  HardcopyDesk hardcopy;     // CTRL+P's job and its message on row 25
};

struct Program {
  RunSetUp setUp;
  RunValues values;
  ScreenState screen;
  // Told of every daily computation with the clock reading it used; empty in the
  // program itself, set by tests and tools that follow the day changes.
  std::function<void(const Program&, const ZoneTime&)> dailyComputationDone;
};

// Start-up up to the first daily computation; ProgramEnd ends the run.
void startUp(Program& program, Platform& platform, std::string_view commandTail, const LongOptions& options = {});
// The values of the daily computation and of one cycle step from one clock reading: the
// one place where the values that the panels and the read-out show are made.
void computeDay(const RunSetUp& setUp, RunValues& values, const ZoneTime& now);
void computeStep(const RunSetUp& setUp, const ReticleGeometry& geometry, RunValues& values, const ZoneTime& now);
// The site's zone time now, as every computation reads it.
ZoneTime readClock(const RunSetUp& setUp, const ActiveSite& site, Platform& platform);
// The daily computation: date-dependent values, static panel, reticle, trap key.
void dailyComputation(Program& program, Platform& platform);
// True when the UT date or the offset in force (summer time) differs from that of the
// latest daily computation.
bool checkDayChange(Program& program, Platform& platform);
// The same for a clock reading already made.
bool isNewUtDay(const RunValues& values, const ZoneTime& now);
// Ends the program on ESC or Q.
void pollKeys(Program& program, Platform& platform);
[[noreturn]] void endProgram(Platform& platform);
// One step of each cycle; false when the daily computation must run again.
bool graphicCycleStep(Program& program, Platform& platform);
bool numbersOnlyCycleStep(Program& program, Platform& platform);
// The daily computation and the cycle, forever (until ProgramEnd).
[[noreturn]] void runCycles(Program& program, Platform& platform);
// The whole program: start-up, then the cycles.
[[noreturn]] void runProgram(Platform& platform, std::string_view commandTail, const LongOptions& options = {});

}  // namespace kov
