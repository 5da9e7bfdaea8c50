#include "host/web/WebFrontEnds.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "records/ProgramEnd.h"
#include "platform/Pacing.h"
#include "host/web/BoardNotice.h"
#include "host/web/PageControl.h"

namespace kov::web {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::seconds kKeyShownFor{1};
constexpr std::chrono::seconds kClockShownFor{10};

// A key's name as its keycap reads.
std::string keycap(const std::string& key) {
  static const std::pair<const char*, const char*> kCaps[] = {
      {"return", "Return"}, {"r", "R"}, {"k", "K"}, {"back", "Back"}, {"f9", "F9"}, {"ctrl-p", "Ctrl+P"},
      {"esc", "Esc"}, {"q", "Q"}, {"up", "Up"}, {"down", "Down"}};
  for (const auto& [name, cap] : kCaps)
    if (key == name) return cap;
  return key;
}

// Empties the descriptor the view wakes the program with.
void drain(int descriptor) {
  std::uint64_t count;
  [[maybe_unused]] const ssize_t n = ::read(descriptor, &count, sizeof count);
}

// The keys the pages sent, to the program; true when one came.
bool deliverKeys(WebView& view, Console& console, const std::function<void(const std::string&)>& shown) {
  const std::vector<std::string> keys = view.takeKeys();
  for (const std::string& key : keys) {
    deliverPageKey(key, console);
    shown(key);
  }
  return !keys.empty();
}

class MirroredFrontEnd : public FrontEnd {
 public:
  MirroredFrontEnd(std::unique_ptr<FrontEnd> local, WebView& view, AddressNotice notice, const Catalogue& catalogue)
      : local_(std::move(local)), view_(view), notice_(std::move(notice)), catalogue_(catalogue) {
    // A new viewer's first picture and a page's key do not wait for the local screen's
    // next change.
    local_->alsoWakeOn(view_.wakeDescriptor());
  }
  void openScreen(Console& console) override { local_->openScreen(console); }
  bool hasColourMode3() const override { return local_->hasColourMode3(); }
  bool takesKeys() const override { return local_->takesKeys(); }
  void refresh(Console& console) override {
    fromThePages(console);
    view_.publish(console, false);
    withNotice(console, [&](Console& shown) { local_->refresh(shown); });
  }
  void hold(Console& console, std::chrono::milliseconds duration) override {
    fromThePages(console);
    view_.publish(console, false);
    withNotice(console, [&](Console& shown) { local_->hold(shown, duration); });
  }
  void close() override { local_->close(); }

 private:
  // The browser view has had the screen as the program drew it; the local screen shows
  // it with the address notice, or the address screen (see AddressNotice). A page's key
  // and the clocks' notice, while they last, stand over row 25 of the program's screen,
  // over the address notice too (the newest wins: a page's key, then the clocks).
  template <typename Show>
  void withNotice(Console& console, Show show) {
    const SteadyClock::time_point now = SteadyClock::now();
    BoardNotice* ours = keyNotice_.shows(now) ? &keyNotice_ : clockNotice_.shows(now) ? &clockNotice_ : nullptr;
    notice_.show(console, now, [&](Console& shown) {
      if (!ours || &shown != &console) {
        show(shown);
        return;
      }
      ours->swap(shown);
      try {
        show(shown);
      } catch (...) {
        ours->swap(shown);
        throw;
      }
      ours->swap(shown);
    });
  }

  // The keys the pages sent, each shown for a second; a new report of a phone's clock that
  // differs from the board's, shown for a while.
  void fromThePages(Console& console) {
    deliverKeys(view_, console, [&](const std::string& key) {
      if (key == "f9") local_->toggleNight();
      const SteadyClock::time_point until = SteadyClock::now() + kKeyShownFor;
      keyNotice_.show(std::string(catalogue_.tr("ページからのキー：")) + " " + keycap(key), until);
      view_.wakeAt(until);  // the row comes back on time, whatever the screen does meanwhile
    });
    if (const std::optional<ClockReport> report = view_.clockReport(); report && report->when != lastReport_) {
      lastReport_ = report->when;
      if (!report->notice.empty()) {
        clockNotice_.show(report->notice, report->when + kClockShownFor);
        view_.wakeAt(report->when + kClockShownFor);
      }
    }
  }

  std::unique_ptr<FrontEnd> local_;
  WebView& view_;
  AddressNotice notice_;
  Catalogue catalogue_;
  BoardNotice keyNotice_, clockNotice_;
  SteadyClock::time_point lastReport_{};
};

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
    deliverKeys(view_, console, [](const std::string&) {});
    const bool changed = view_.publish(console, true);
    if (changed) pacer_.frameShown(SteadyClock::now());
    const PaceTime now = PaceTime::now();
    sleepFor(std::chrono::duration_cast<std::chrono::microseconds>(pacer_.nextLook(now, changed) - now.steady));
  }

  void hold(Console& console, std::chrono::milliseconds duration) override {
    deliverKeys(view_, console, [](const std::string&) {});
    view_.publish(console, true);
    const SteadyClock::time_point end = SteadyClock::now() + duration;
    for (SteadyClock::time_point now = SteadyClock::now(); now < end; now = SteadyClock::now()) {
      // A key from a page ends the wait early, as a key does on a screen.
      if (sleepFor(std::chrono::duration_cast<std::chrono::microseconds>(end - now)) &&
          deliverKeys(view_, console, [](const std::string&) {}))
        break;
      view_.publish(console, true);
    }
  }

  void close() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  }

 private:
  // Sleeps, or ends the program when an end signal comes first; true when the view woke
  // it (a viewer waits for its first picture, a key came). After close() there is no
  // descriptor to watch, but the sleep still lasts.
  bool sleepFor(std::chrono::microseconds wait) {
    pollfd p[2] = {{view_.wakeDescriptor(), POLLIN, 0}, {fd_, POLLIN, 0}};
    const int ms = static_cast<int>(std::max<long long>(0, (wait.count() + 999) / 1000));
    if (::poll(p, fd_ >= 0 ? 2 : 0, ms) <= 0) return false;
    if (p[1].revents) {
      signalfd_siginfo info{};
      if (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) throw ProgramEnd{0, false};
    }
    if (!p[0].revents) return false;
    drain(view_.wakeDescriptor());
    return true;
  }

  WebView& view_;
  Pacer pacer_;
  sigset_t ends_{}, previousMask_{};
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<FrontEnd> makeMirroredFrontEnd(std::unique_ptr<FrontEnd> local, WebView& view, AddressNotice notice,
                                               const Catalogue& catalogue) {
  return std::make_unique<MirroredFrontEnd>(std::move(local), view, std::move(notice), catalogue);
}

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd(WebView& view) { return std::make_unique<HeadlessFrontEnd>(view); }

}  // namespace kov::web
