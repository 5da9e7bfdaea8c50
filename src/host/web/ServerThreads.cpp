#include "host/web/ServerThreads.h"

#include <pthread.h>


namespace kov::web {

namespace {
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};
}  // namespace

sigset_t asynchronousSignals() {
  sigset_t set;
  sigfillset(&set);
  for (const int fault : kFaults) sigdelset(&set, fault);
  return set;
}

void openFaults() {
  sigset_t set;
  sigemptyset(&set);
  for (const int fault : kFaults) sigaddset(&set, fault);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

AsynchronousSignalsBlocked::AsynchronousSignalsBlocked() {
  const sigset_t set = asynchronousSignals();
  pthread_sigmask(SIG_BLOCK, &set, &before_);
}

AsynchronousSignalsBlocked::~AsynchronousSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace kov::web
