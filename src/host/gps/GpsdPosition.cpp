// The receiver's position through gpsd's client library: the connection is opened at
// once and again after a failure, each poll reads what gpsd has sent within its wait.
// kov reads the connection itself and gives the library's parser the position reports
// alone (see GpsdReport.h).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <gps.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include "platform/Position.h"
#include "host/gps/GpsdReport.h"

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
      while (const std::optional<std::string> line = lines_.next())
        if (const auto fix = fixOfLine(*line, data_, waiting_)) return fix;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      pollfd p{data_.gps_fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      char bytes[4096];
      const ssize_t n = recv(data_.gps_fd, bytes, sizeof bytes, 0);
      if (n <= 0) {
        failure_ = where() + " went away (" +
                   (n < 0 ? std::string(std::strerror(errno)) : std::string("the connection was closed")) + ")";
        drop();
        return std::nullopt;
      }
      lines_.add(bytes, static_cast<std::size_t>(n));
    }
  }
  std::string failure() const override { return open_ ? std::string() : failure_; }
  std::string waitingFor() const override { return open_ ? waiting_ : std::string(); }
  std::string where() const override { return "gpsd at " + host_ + ":" + port_; }

 private:
  bool connect() {
    std::memset(&data_, 0, sizeof data_);
    waiting_.clear();
    lines_ = ReportLines{};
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
  ReportLines lines_;  // what gpsd sent, read by kov itself so that each line can be chosen
};

}  // namespace

std::unique_ptr<PositionSource> openGpsd(const std::string& host, const std::string& port) {
  return std::make_unique<GpsdPosition>(host, port);
}

}  // namespace kov
