#pragma once
// The signal mask of the browser view's threads: the asynchronous signals (an end asked
// from outside, a resize, a stop, a child, a timer) go to the program's own thread, which
// knows what to do with them; the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
// SIGABRT) stay open, so that a fault in a server thread runs the same handler as one in
// the program's thread and the terminal is given back.
#include <signal.h>

namespace kov::web {

// Every signal but the faults.
sigset_t asynchronousSignals();

// Opens the faults in the calling thread: the HTTP library's own thread blocks every
// signal when it starts, and takes this in its first call to us.
void openFaults();

// While it lives, the calling thread blocks the asynchronous signals; threads started in
// that time inherit the mask. The mask before is put back at the end.
class AsynchronousSignalsBlocked {
 public:
  AsynchronousSignalsBlocked();
  ~AsynchronousSignalsBlocked();
  AsynchronousSignalsBlocked(const AsynchronousSignalsBlocked&) = delete;
  AsynchronousSignalsBlocked& operator=(const AsynchronousSignalsBlocked&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace kov::web
