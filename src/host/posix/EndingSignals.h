#pragma once
// While one lives, a signal that would end the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// ...) first runs `stop` on a thread of its own, never in the handler, and then ends the
// process with that signal's default action, as it would have without us. A front end
// that takes signals of its own (the terminal's) does so over this one while its screen
// is open, and puts this one back when it closes. A signal ignored when this one was made
// stays ignored.
#include <functional>
#include <thread>
#include <vector>

#include <signal.h>

namespace kov {

class EndingSignals {
 public:
  explicit EndingSignals(std::function<void()> stop);
  ~EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

 private:
  void watch();

  std::function<void()> stop_;
  std::vector<int> signals_;
  std::vector<struct sigaction> before_;
  std::thread watcher_;
};

}  // namespace kov
