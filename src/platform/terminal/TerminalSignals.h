#pragma once
// Signals while the terminal is taken over: SIGINT, SIGTERM and SIGHUP end the program at
// the next refresh; SIGWINCH asks for a full redraw; SIGTSTP gives the terminal back before
// the stop; a crash gives it back before the default action.
#include <signal.h>
#include <termios.h>

#include <array>

namespace kov::terminal {

// The handlers in force before ours, put back by removeSignalHandlers.
struct PreviousHandlers {
  std::array<struct sigaction, 11> actions{};
  bool installed = false;
};

struct SignalNotes {
  int endSignal = 0;   // the signal that asks the program to end, or 0
  bool resized = false;
  bool continued = false;  // resumed after a stop: take the terminal over again
};

// Installs the handlers; `restore` is what a crash or a stop sends to the terminal and
// `saved` the terminal settings to put back (null when input is not a terminal).
void installSignalHandlers(const char* restore, const termios* saved, PreviousHandlers& previous);
// Puts back the handlers that were in force before.
void removeSignalHandlers(PreviousHandlers& previous);
// What arrived since the last call.
SignalNotes takeSignalNotes();

}  // namespace kov::terminal
