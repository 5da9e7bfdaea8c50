#pragma once
#include "control/LongOptions.h"
// One run of the whole program at a fixed instant: a clock that starts at that instant
// and moves on by a set interval at every key read, scripted key taps, and a point at
// which the run stops with the console as the program left it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/Console.h"
#include "machine/FrontEnd.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/ManualClock.h"
#include "platform/Printer.h"
#include "control/Program.h"

namespace kov::screenshot {

struct Instant {
  int year = 2026, month = 12, day = 20;
  int hour = 22, minute = 0, second = 0;
  bool universal = false;  // UT; otherwise the zone time of the site taken over
};

// "YYYY-MM-DD HH:MM:SS" with a real calendar date, a Z at the end for UT; nothing for
// anything else.
std::optional<Instant> parseInstant(const std::string& text);
// "return,down*3,esc": scan codes, a name followed by *N standing for N taps; nothing when
// a name is unknown.
std::optional<std::vector<std::uint8_t>> parseKeys(const std::string& text);

enum class StopAt {
  title,     // the title as the screen set-up leaves it, before any data file is read
  firstKey,  // the first key read (the selection screen, or the first cycle step)
  steps,     // a number of cycle steps after the first daily computation (0: right after it)
};

struct RunRequest {
  Instant at;
  std::string dataDirectory;  // KOV; empty: the current directory
  StopAt stopAt = StopAt::steps;
  long steps = 2;
  double secondsPerStep = 0.5;  // the clock moves on by this at every key read
  std::vector<std::uint8_t> keys;  // tapped one at a time while no key event is pending
  std::string commandTail;         // Shift-JIS, as DOS hands it over
  LongOptions options;             // the long options among the program's arguments
  bool colourMode3 = true;
  std::optional<Language> language;  // --lang of the program; without it Japanese
};

struct RunResult {
  enum class End { stopped, programEnded } end = End::stopped;
  int exitStatus = 0;   // of an orderly end of the program
  long keyReads = 0;
  long dailyComputations = 0;
};


// Runs the program on console (which must not have a front end yet) until the stop point
// or its end. The files come from the real file system; the printer keeps nothing.
// Failures of the program itself come out as exceptions.
RunResult runAtInstant(const RunRequest& request, Console& console);

}  // namespace kov::screenshot
