// The receiver's position through gpsd's client library: the connection is opened at
// once and again after a failure, each poll reads what gpsd has sent within its wait.
#include <gps.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/gps/GpsdReport.h"
#include "platform/Position.h"

namespace kov {

namespace {

// A write to a connection that gpsd has reset raises SIGPIPE, which would end the
// program without a word: the signal is held back for this thread during the write, and
// one that the write raised is taken before it is let through again.
template <class Write>
int withoutBrokenPipeSignal(Write write) {
  sigset_t pipe, old, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  const int result = write();
  sigpending(&pending);
  if (!pendingBefore && sigismember(&pending, SIGPIPE) == 1) {
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return result;
}

class GpsdPosition : public PositionSource {
 public:
  GpsdPosition(std::string host, std::string port) : host_(std::move(host)), port_(std::move(port)) { connect(); }
  ~GpsdPosition() override { drop(); }

  std::optional<PositionFix> poll(std::chrono::milliseconds wait) override {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + wait;
    if (!open_ && !connect()) {
      std::this_thread::sleep_until(end);
      return std::nullopt;
    }
    // Every report is read, but never past the end of the wait: a gpsd that keeps sending
    // what is not a fix does not hold the caller.
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
      if (!gps_waiting(&data_, static_cast<int>(std::max<long long>(left.count(), 0)))) return std::nullopt;
      errno = 0;
      if (gps_read(&data_, nullptr, 0) == -1) {
        failure_ = where() + " went away (" +
                   (errno != 0 ? std::string(std::strerror(errno)) : std::string("the connection was closed")) + ")";
        drop();
        return std::nullopt;
      }
      if (const auto fix = fixOfReport(data_, waiting_)) return fix;
      if (Clock::now() >= end) return std::nullopt;
    }
  }
  std::string failure() const override { return open_ ? std::string() : failure_; }
  std::string waitingFor() const override { return open_ ? waiting_ : std::string(); }
  std::string where() const override { return "gpsd at " + host_ + ":" + port_; }

 private:
  bool connect() {
    std::memset(&data_, 0, sizeof data_);
    waiting_.clear();
    if (gps_open(host_.c_str(), port_.c_str(), &data_) != 0) {
      failure_ = where() + " cannot be reached (" + gps_errstr(errno) + ")";
      return false;
    }
    open_ = true;
    if (withoutBrokenPipeSignal([this] { return gps_stream(&data_, WATCH_ENABLE | WATCH_JSON, nullptr); }) != 0) {
      failure_ = where() + " went away (the request for reports could not be sent)";
      drop();
      return false;
    }
    return true;
  }
  // The connection closed without a word to gpsd: closing it ends the reports as well,
  // and nothing is written to a connection that may be dead.
  void drop() {
    if (!open_) return;
    gps_close(&data_);
    open_ = false;
  }

  std::string host_, port_;
  gps_data_t data_{};
  bool open_ = false;
  std::string failure_, waiting_;
};

}  // namespace

std::unique_ptr<PositionSource> openGpsd(const std::string& host, const std::string& port) {
  return std::make_unique<GpsdPosition>(host, port);
}

}  // namespace kov
