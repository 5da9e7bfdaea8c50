#pragma once
// Signals while the terminal is taken over: every signal whose default action ends the
// process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, the real-time
// signals, ...) ends the program at the next refresh, after the terminal is given back;
// SIGWINCH asks for a full redraw; SIGTSTP gives the terminal back before the stop; a crash
// gives it back before the default action.
#include <vector>

#include <signal.h>
#include <termios.h>

namespace kov::terminal {

// The handlers in force before ours, put back by removeSignalHandlers.
struct PreviousHandlers {
  std::vector<int> signals;
  std::vector<struct sigaction> actions;
  bool installed = false;
  bool stopIgnored = false;  // SIGTSTP was ignored when we started: Ctrl+Z does nothing
};

struct SignalNotes {
  int endSignal = 0;   // the signal that asks the program to end, or 0
  bool resized = false;
  bool continued = false;  // resumed after a stop: take the terminal over again
};

// Installs the handlers; `restore` is what a crash or a stop sends to the terminal and
// `saved` the terminal settings to put back (null when input is not a terminal). A signal
// that was ignored when the program started stays ignored.
void installSignalHandlers(const char* restore, const termios* saved, PreviousHandlers& previous);
// Puts back the handlers that were in force before.
void removeSignalHandlers(PreviousHandlers& previous);
// What arrived since the last call.
SignalNotes takeSignalNotes();
// The signals whose notes the front end waits for: blocked outside the wait, so that none
// arrives between a look at the notes and the start of the wait.
sigset_t notedSignals();
// Ctrl+Z: gives the terminal back and stops as SIGTSTP does; returns once continued.
void suspend(const PreviousHandlers& handlers);

}  // namespace kov::terminal
