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
#include "records/FinderState.h"
#include "astro/StarModel.h"
#include "records/TimeState.h"
#include "control/LongOptions.h"
#include "records/Settings.h"
#include "control/ZoneClock.h"
#include "records/ColourScheme.h"
#include "display/Templates.h"
#include "display/DialFields.h"
#include "lang/Catalogue.h"
#include "platform/Platform.h"
#include "reticle/ReticleDrawing.h"
#include "reticle/ReticleGeometry.h"
#include "reticle/Reticle.h"
#include "astro/FinderDial.h"
#include "records/UtcInstant.h"
#include "records/SiteRecord.h"

namespace kov {

struct Program {
  Settings settings;
  LongOptions options;  // the long options of the command line, read before the rest
  Catalogue catalogue;  // the texts of the screens in the language in force (--lang, locale)
  ZoneClock clock;      // set up when the site is taken over
  std::vector<std::string> commandLineMessages;  // what the option scanner wrote (Shift-JIS)
  SiteTable sites;
  ActiveSite site;
  TimeState time;
  FinderState finder;
  // The star-place model, chosen at start-up (--precise: the rigorous one).
  std::unique_ptr<StarModel> model = makeModel1992();
  ReticleGeometry geometry;
  ColourScheme scheme;
  TextColours colours;
  MarkerSlots markers;
  Templates templates;
  // The finder's reticle, chosen at start-up (--reticle), the calibration of the user's
  // finder (--finder-rotation, --finder-mirror), the instant of the latest computation and
  // whether row 25 says that the star is below the horizon.
  std::unique_ptr<Reticle> reticle = makeReticle(ReticleKind::original);
  FinderCalibration calibration;
  UtcInstant stepInstant;
  bool horizonNoticeShown = false;
  DialFieldTexts dialTexts;  // the clock-dial values on the screen
  std::int16_t keyCode = 0;  // the key code read by the latest poll
  // Told of every daily computation with the clock reading it used; empty in the
  // program itself, set by tests and tools that follow the day changes.
  std::function<void(const Program&, const ZoneTime&)> dailyComputationDone;
};

// Start-up up to the first daily computation; ProgramEnd ends the run.
void startUp(Program& program, Platform& platform, std::string_view commandTail, const LongOptions& options = {});
// The values of the daily computation and of one cycle step from one clock reading: the
// one place where the values that the panels and the read-out show are made.
void computeDay(Program& program, const ZoneTime& now);
void computeStep(Program& program, const ZoneTime& now);
// The site's zone time now, as every computation reads it.
ZoneTime readClock(const Program& program, Platform& platform);
// The daily computation: date-dependent values, static panel, reticle, trap key.
void dailyComputation(Program& program, Platform& platform);
// True when the UT date or the offset in force (summer time) differs from that of the
// latest daily computation.
bool checkDayChange(Program& program, Platform& platform);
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
