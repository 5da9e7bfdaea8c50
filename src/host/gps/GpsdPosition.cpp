// The receiver's position through gpsd's client library: the connection is opened at
// once and again after a failure, each poll reads what gpsd has sent.
#include <gps.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/Position.h"

namespace kov {

namespace {

class GpsdPosition : public PositionSource {
 public:
  GpsdPosition(std::string host, std::string port) : host_(std::move(host)), port_(std::move(port)) { connect(); }
  ~GpsdPosition() override { disconnect(); }

  std::optional<PositionFix> poll(std::chrono::milliseconds wait) override {
    if (!open_ && !connect()) {
      std::this_thread::sleep_for(wait);
      return std::nullopt;
    }
    const auto usec = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(wait).count());
    while (gps_waiting(&data_, usec)) {
      if (gps_read(&data_, nullptr, 0) == -1) {
        failure_ = where() + " closed the connection";
        disconnect();
        return std::nullopt;
      }
      if (data_.fix.mode >= MODE_3D && std::isfinite(data_.fix.latitude) && std::isfinite(data_.fix.longitude)) {
        const double alt = std::isfinite(data_.fix.altMSL) ? data_.fix.altMSL : data_.fix.altHAE;
        if (std::isfinite(alt)) return PositionFix{data_.fix.latitude, data_.fix.longitude, alt};
      }
    }
    return std::nullopt;
  }
  std::string failure() const override { return open_ ? std::string() : failure_; }
  std::string where() const override { return "gpsd at " + host_ + ":" + port_; }

 private:
  bool connect() {
    std::memset(&data_, 0, sizeof data_);
    if (gps_open(host_.c_str(), port_.c_str(), &data_) != 0) {
      failure_ = where() + " cannot be reached (" + gps_errstr(errno) + ")";
      return false;
    }
    open_ = true;
    gps_stream(&data_, WATCH_ENABLE | WATCH_JSON, nullptr);
    return true;
  }
  void disconnect() {
    if (!open_) return;
    gps_stream(&data_, WATCH_DISABLE, nullptr);
    gps_close(&data_);
    open_ = false;
  }

  std::string host_, port_;
  gps_data_t data_{};
  bool open_ = false;
  std::string failure_;
};

}  // namespace

std::unique_ptr<PositionSource> openGpsd(const std::string& host, const std::string& port) {
  return std::make_unique<GpsdPosition>(host, port);
}

}  // namespace kov
