#include "host/terminal/TerminalSignals.h"

#include <array>
#include <atomic>
#include <cerrno>

#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace kov::terminal {

namespace {

// Signal handlers can only reach file-scope state; this is all of it, and outside the
// handlers it is written only while no handler is installed, or taken by an exchange that
// reads and clears a note in one step (a signal between a read and a clear would be lost).
static_assert(std::atomic<int>::is_always_lock_free, "the notes are written by signal handlers");
std::atomic<int> endSignal{0};
std::atomic<int> resized{0};
std::atomic<int> continued{0};
volatile sig_atomic_t haveSaved = 0;
termios savedTermios;
char restoreBytes[64];
std::size_t restoreLength = 0;

// Signals that end the process by default and come from outside: noted, served at the
// next refresh. (SIGPIPE too: a terminal that went away also shows as a failed write.)
constexpr std::array<int, 15> kEnding = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1,
                                         SIGUSR2, SIGALRM,   SIGPIPE, SIGVTALRM, SIGPROF,
                                         SIGXCPU, SIGXFSZ,   SIGIO,   SIGPWR,  SIGSTKFLT};
// Signals of a fault in the program itself: the terminal is given back, then the default
// action runs.
constexpr std::array<int, 7> kFaults = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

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

void onEnd(int sig) {
  int none = 0;
  endSignal.compare_exchange_strong(none, sig);
}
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

void onFault(int sig) {
  giveTerminalBack();
  // SA_RESETHAND put the default action back: the re-raised signal ends the process.
  raise(sig);
}

bool isFault(int sig) {
  for (int f : kFaults)
    if (f == sig) return true;
  return false;
}

void (*handlerFor(int sig))(int) {
  if (sig == SIGWINCH) return onResize;
  if (sig == SIGTSTP) return onStop;
  if (sig == SIGCONT) return onContinue;
  if (isFault(sig)) return onFault;
  return onEnd;
}

std::vector<int> allSignals() {
  std::vector<int> all(kEnding.begin(), kEnding.end());
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) all.push_back(s);
  all.insert(all.end(), kFaults.begin(), kFaults.end());
  all.push_back(SIGWINCH);
  all.push_back(SIGTSTP);
  all.push_back(SIGCONT);
  return all;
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
  previous.signals.clear();
  previous.actions.clear();
  previous.stopIgnored = false;
  for (const int sig : allSignals()) {
    struct sigaction before {};
    sigaction(sig, nullptr, &before);
    // What was ignored when we started (nohup, a shell without job control) stays so.
    if (before.sa_handler == SIG_IGN && !isFault(sig) && sig != SIGWINCH && sig != SIGCONT) {
      if (sig == SIGTSTP) previous.stopIgnored = true;
      continue;
    }
    struct sigaction sa {};
    sa.sa_handler = handlerFor(sig);
    sigemptyset(&sa.sa_mask);
    // Ending signals must interrupt the wait for the next refresh.
    if (sig == SIGWINCH || sig == SIGTSTP || sig == SIGCONT) sa.sa_flags = SA_RESTART;
    if (sa.sa_handler == onFault) sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    sigaction(sig, &sa, nullptr);
    previous.signals.push_back(sig);
    previous.actions.push_back(before);
  }
  previous.installed = true;
}

void removeSignalHandlers(PreviousHandlers& previous) {
  if (!previous.installed) return;
  for (std::size_t i = 0; i < previous.signals.size(); ++i) sigaction(previous.signals[i], &previous.actions[i], nullptr);
  haveSaved = 0;
  restoreLength = 0;
  previous.installed = false;
}

SignalNotes takeSignalNotes() {
  SignalNotes notes;
  notes.endSignal = endSignal.load();  // kept: the program ends on it
  notes.continued = continued.exchange(0) != 0;
  notes.resized = resized.exchange(0) != 0;
  return notes;
}

sigset_t notedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEnding) sigaddset(&set, sig);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGCONT);
  return set;
}

void suspend(const PreviousHandlers& handlers) {
  if (!handlers.installed || handlers.stopIgnored) return;
  // Our SIGTSTP handler gives the terminal back, stops and notes the continuation.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigset_t before;
  sigprocmask(SIG_UNBLOCK, &unblock, &before);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace kov::terminal
