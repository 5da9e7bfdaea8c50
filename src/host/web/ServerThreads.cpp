#include "host/web/ServerThreads.h"

#include <pthread.h>

#include <initializer_list>

namespace kov::web {

sigset_t asynchronousSignals() {
  sigset_t set;
  sigfillset(&set);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&set, fault);
  return set;
}

AsynchronousSignalsBlocked::AsynchronousSignalsBlocked() {
  const sigset_t set = asynchronousSignals();
  pthread_sigmask(SIG_BLOCK, &set, &before_);
}

AsynchronousSignalsBlocked::~AsynchronousSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace kov::web
