#include "host/web/WebFrontEnds.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/Pacing.h"
#include "records/ProgramEnd.h"

namespace kov::web {
namespace {

class MirroredFrontEnd : public FrontEnd {
 public:
  MirroredFrontEnd(std::unique_ptr<FrontEnd> local, WebView& view, AddressNotice notice)
      : local_(std::move(local)), view_(view), notice_(std::move(notice)) {}
  void openScreen(Console& console) override { local_->openScreen(console); }
  bool hasColourMode3() const override { return local_->hasColourMode3(); }
  bool takesKeys() const override { return local_->takesKeys(); }
  void refresh(Console& console) override {
    view_.publish(console, false);
    withNotice(console, [&](Console& shown) { local_->refresh(shown); });
  }
  void hold(Console& console, std::chrono::milliseconds duration) override {
    view_.publish(console, false);
    withNotice(console, [&](Console& shown) { local_->hold(shown, duration); });
  }
  void close() override { local_->close(); }

 private:
  // The browser view has had the screen as the program drew it; the local screen shows
  // it with the address notice, or the address screen (see AddressNotice).
  template <typename Show>
  void withNotice(Console& console, Show show) {
    notice_.show(console, std::chrono::steady_clock::now(), show);
  }

  std::unique_ptr<FrontEnd> local_;
  WebView& view_;
  AddressNotice notice_;
};

using SteadyClock = std::chrono::steady_clock;

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(WebView& view) : view_(view) {
    sigemptyset(&ends_);
    sigaddset(&ends_, SIGINT);
    sigaddset(&ends_, SIGTERM);
    sigaddset(&ends_, SIGHUP);
    // The end signals wait in a descriptor that the pacing sleeps on.
    pthread_sigmask(SIG_BLOCK, &ends_, &previousMask_);
    fd_ = signalfd(-1, &ends_, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) {
      pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
      throw FatalError(std::string("cannot wait for signals: ") + std::strerror(errno));
    }
  }
  ~HeadlessFrontEnd() override { close(); }

  void openScreen(Console&) override {}
  bool takesKeys() const override { return false; }

  void refresh(Console& console) override {
    const bool changed = view_.publish(console, true);
    if (changed) pacer_.frameShown(SteadyClock::now());
    const PaceTime now = PaceTime::now();
    sleepFor(std::chrono::duration_cast<std::chrono::microseconds>(pacer_.nextLook(now, changed) - now.steady));
  }

  void hold(Console& console, std::chrono::milliseconds duration) override {
    view_.publish(console, true);
    const SteadyClock::time_point end = SteadyClock::now() + duration;
    for (SteadyClock::time_point now = SteadyClock::now(); now < end; now = SteadyClock::now())
      sleepFor(std::chrono::duration_cast<std::chrono::microseconds>(end - now));
  }

  void close() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  }

 private:
  // Sleeps, or ends the program when an end signal comes first. After close() there is
  // no descriptor to watch, but the sleep still lasts.
  void sleepFor(std::chrono::microseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    const int ms = static_cast<int>(std::max<long long>(0, (wait.count() + 999) / 1000));
    if (::poll(&p, fd_ >= 0 ? 1 : 0, ms) > 0) {
      signalfd_siginfo info{};
      if (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) throw ProgramEnd{0, false};
    }
  }

  WebView& view_;
  Pacer pacer_;
  sigset_t ends_{}, previousMask_{};
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<FrontEnd> makeMirroredFrontEnd(std::unique_ptr<FrontEnd> local, WebView& view, AddressNotice notice) {
  return std::make_unique<MirroredFrontEnd>(std::move(local), view, std::move(notice));
}

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd(WebView& view) { return std::make_unique<HeadlessFrontEnd>(view); }

}  // namespace kov::web
