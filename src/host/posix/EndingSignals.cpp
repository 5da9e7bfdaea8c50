#include "host/posix/EndingSignals.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kov {

namespace {

// The handler only writes the signal's number to this pipe; the watcher reads it.
int pipeEnds[2] = {-1, -1};

void noteSignal(int sig) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = write(pipeEnds[1], &byte, 1);
  errno = savedErrno;
}

std::vector<int> endingSignals() {
  // SIGPIPE is left alone: it comes from a write of the program's own, which sees the failure.
  std::vector<int> all = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                          SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) all.push_back(s);
  return all;
}

}  // namespace

EndingSignals::EndingSignals(std::function<void()> stop) : stop_(std::move(stop)) {
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  // The watcher takes no signal itself: they go to the program's other threads.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  watcher_ = std::thread([this] { watch(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  for (const int sig : endingSignals()) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction mine {};
    mine.sa_handler = noteSignal;
    sigemptyset(&mine.sa_mask);
    mine.sa_flags = SA_RESTART;
    sigaction(sig, &mine, nullptr);
    signals_.push_back(sig);
    before_.push_back(old);
  }
}

EndingSignals::~EndingSignals() {
  for (std::size_t i = 0; i < signals_.size(); ++i) sigaction(signals_[i], &before_[i], nullptr);
  if (watcher_.joinable()) {
    const unsigned char none = 0;
    [[maybe_unused]] const ssize_t n = write(pipeEnds[1], &none, 1);
    watcher_.join();
  }
  for (int& fd : pipeEnds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void EndingSignals::watch() {
  for (;;) {
    unsigned char sig = 0;
    const ssize_t n = read(pipeEnds[0], &sig, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || sig == 0) return;
    stop_();
    // The default action now, for the whole process: the program ends as the signal asked.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    kill(getpid(), sig);
    return;
  }
}

}  // namespace kov
