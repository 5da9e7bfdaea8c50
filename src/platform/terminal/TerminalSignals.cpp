#include "platform/terminal/TerminalSignals.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

namespace kov::terminal {

namespace {

// Signal handlers can only reach file-scope state; this is all of it, and outside the
// handlers it is written only while no handler is installed.
volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t haveSaved = 0;
termios savedTermios;
char restoreBytes[64];
std::size_t restoreLength = 0;

// Every signal we take over, in the order of PreviousHandlers::actions.
constexpr std::array<int, 11> kAll = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT,
                                      SIGPIPE, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

void giveTerminalBack() {
  const char* p = restoreBytes;
  std::size_t left = restoreLength;
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

void onEnd(int sig) { endSignal = sig; }
void onResize(int) { resized = 1; }
void onContinue(int) {
  continued = 1;
  resized = 1;
}

void onStop(int sig) {
  const int savedErrno = errno;
  giveTerminalBack();
  // Stop with the default action; once continued, carry on here.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine {};
  sigaction(sig, &dfl, &mine);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  sigaction(sig, &mine, nullptr);
  continued = 1;
  resized = 1;
  errno = savedErrno;
}

void onCrash(int sig) {
  giveTerminalBack();
  // SA_RESETHAND put the default action back: the re-raised signal ends the process.
  raise(sig);
}

void (*handlerFor(int sig))(int) {
  switch (sig) {
    case SIGINT: case SIGTERM: case SIGHUP: return onEnd;
    case SIGWINCH: return onResize;
    case SIGTSTP: return onStop;
    case SIGCONT: return onContinue;
    // A terminal that went away shows as a failed write, not as a fatal signal.
    case SIGPIPE: return SIG_IGN;
    default: return onCrash;
  }
}

}  // namespace

void installSignalHandlers(const char* restore, const termios* saved, PreviousHandlers& previous) {
  if (previous.installed) return;
  restoreLength = strnlen(restore, sizeof restoreBytes);
  memcpy(restoreBytes, restore, restoreLength);
  if (saved) savedTermios = *saved;
  haveSaved = saved != nullptr;
  endSignal = 0;
  resized = 0;
  continued = 0;
  for (std::size_t i = 0; i < kAll.size(); ++i) {
    const int sig = kAll[i];
    struct sigaction sa {};
    sa.sa_handler = handlerFor(sig);
    sigemptyset(&sa.sa_mask);
    // Ending signals must interrupt the wait for the next refresh.
    if (sig == SIGWINCH || sig == SIGTSTP || sig == SIGCONT) sa.sa_flags = SA_RESTART;
    if (sa.sa_handler == onCrash) sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    sigaction(sig, &sa, &previous.actions[i]);
  }
  previous.installed = true;
}

void removeSignalHandlers(PreviousHandlers& previous) {
  if (!previous.installed) return;
  for (std::size_t i = 0; i < kAll.size(); ++i) sigaction(kAll[i], &previous.actions[i], nullptr);
  haveSaved = 0;
  restoreLength = 0;
  previous.installed = false;
}

SignalNotes takeSignalNotes() {
  SignalNotes notes;
  notes.endSignal = endSignal;
  notes.resized = resized != 0;
  notes.continued = continued != 0;
  resized = 0;
  continued = 0;
  return notes;
}

}  // namespace kov::terminal
