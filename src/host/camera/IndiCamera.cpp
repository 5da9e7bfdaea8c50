#include "host/camera/IndiCamera.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <baseclient.h>
#include <basedevice.h>
#include <fitsio.h>
#include <indiproperty.h>
#include <indipropertyblob.h>
#include <indipropertynumber.h>
#include <sys/time.h>

#include "host/camera/FitsImage.h"
#include "host/camera/IndiConnection.h"


namespace kov {

namespace {

// A FITS frame in memory to grey levels, with its DATE-OBS.
bool fitsFromMemory(const void* data, std::size_t size, FrameImage& frame, std::string& why) {
  std::vector<char> copy(static_cast<const char*>(data), static_cast<const char*>(data) + size);
  void* buffer = copy.data();
  std::size_t length = copy.size();
  fitsfile* file = nullptr;
  int status = 0;
  if (fits_open_memfile(&file, "frame.fits", READONLY, &buffer, &length, 0, nullptr, &status) != 0) {
    why = "the camera's frame is not FITS";
    return false;
  }
  return readFitsImage(file, frame, "the camera's frame", why, size);
}

class IndiCamera final : public FrameSource, private INDI::BaseClient {
 public:
  IndiCamera(const IndiAddress& address, double exposureSeconds, double timeoutSeconds)
      : address_(address), exposure_(exposureSeconds), timeout_(timeoutSeconds) {
    connectAndFind(*this, address, {"", "indi_simulator_ccd", "no camera", "no device named"}, mutex_, changed_,
                   timeout_, [this] { return !camera_.empty(); });
  }
  ~IndiCamera() override { disconnectServer(); }

  std::optional<FrameImage> next(std::string& why) override {
    std::string camera;
    {
      std::lock_guard lock(mutex_);
      camera = camera_;
      blob_.clear();
      blobReady_ = false;
    }
    sendNewNumber(camera.c_str(), "CCD_EXPOSURE", "CCD_EXPOSURE_VALUE", exposure_);
    timeval started{};
    gettimeofday(&started, nullptr);
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::duration<double>(exposure_ + timeout_), [this] { return blobReady_ || lost_; })) {
      why = camera + ": no frame came within " + std::to_string(static_cast<int>(exposure_ + timeout_)) + " s";
      return std::nullopt;
    }
    if (lost_) {
      why = "the INDI server went away";
      return std::nullopt;
    }
    FrameImage frame;
    frame.name = camera + " #" + std::to_string(++count_);
    if (!fitsFromMemory(blob_.data(), blob_.size(), frame, why)) return std::nullopt;
    if (!frame.timeFromHeader) {
      frame.unixSeconds = started.tv_sec + started.tv_usec * 1e-6 + exposure_ / 2;
      frame.timeFromHeader = true;
    }
    return frame;
  }

  bool setExposure(double seconds) override {
    exposure_ = seconds;
    return true;
  }
  bool setGain(double gain) override {
    std::string camera;
    {
      std::lock_guard lock(mutex_);
      camera = camera_;
      if (!hasGain_) return false;
    }
    sendNewNumber(camera.c_str(), "CCD_GAIN", "GAIN", gain);
    return true;
  }
  void interrupt() override {
    std::lock_guard lock(mutex_);
    lost_ = true;
    changed_.notify_all();
  }
  std::string describe() const override {
    return "INDI camera " + camera_ + " at " + address_.host + ":" + std::to_string(address_.port);
  }

 protected:
  void newProperty(INDI::Property property) override {
    const std::string device = property.getDeviceName();
    if (!address_.device.empty() && device != address_.device) return;
    if (property.isNameMatch("CONNECTION")) connectDevice(device.c_str());
    if (property.isNameMatch("CCD_GAIN")) {
      std::lock_guard lock(mutex_);
      hasGain_ = true;
    }
    if (property.isNameMatch("CCD_EXPOSURE")) {
      // The frames come with the other messages of the connection.
      setBLOBMode(B_ALSO, device.c_str(), nullptr);
      std::lock_guard lock(mutex_);
      if (camera_.empty()) camera_ = device;
      changed_.notify_all();
    }
  }

  void updateProperty(INDI::Property property) override {
    if (property.getType() != INDI_BLOB) return;
    std::lock_guard lock(mutex_);
    if (property.getDeviceName() != camera_) return;
    INDI::PropertyBlob blob(property);
    if (blob.size() == 0 || blob[0].getSize() <= 0) return;
    const auto* data = static_cast<const char*>(blob[0].getBlob());
    blob_.assign(data, data + blob[0].getSize());
    blobReady_ = true;
    changed_.notify_all();
  }

  // The messages of devices other than the one watched (a mount's "slew complete" among
  // them) are not written to the terminal, where the screen is.
  void newUniversalMessage(std::string) override {}

  void serverDisconnected(int) override {
    std::lock_guard lock(mutex_);
    lost_ = true;
    changed_.notify_all();
  }

 private:
  IndiAddress address_;
  double exposure_, timeout_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string camera_;
  bool hasGain_ = false;
  std::vector<char> blob_;
  bool blobReady_ = false, lost_ = false;
  long count_ = 0;
};

}  // namespace

bool parseIndiAddress(const std::string& text, IndiAddress& address) {
  if (text.rfind("indi", 0) != 0) return false;
  std::string rest = text.substr(4);
  IndiAddress a;
  const std::size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    a.device = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
    if (a.device.empty()) return false;
  }
  if (!rest.empty()) {
    if (rest[0] != ':') return false;
    rest.erase(0, 1);
    const std::size_t colon = rest.find(':');
    a.host = rest.substr(0, colon);
    if (a.host.empty()) return false;
    if (colon != std::string::npos) {
      const std::string port = rest.substr(colon + 1);
      char* end = nullptr;
      const long p = std::strtol(port.c_str(), &end, 10);
      if (port.empty() || *end != '\0' || p < 1 || p > 65535) return false;
      a.port = static_cast<int>(p);
    }
  }
  address = a;
  return true;
}

std::unique_ptr<FrameSource> openIndiCamera(const IndiAddress& address, double exposureSeconds, double timeoutSeconds) {
  return std::make_unique<IndiCamera>(address, exposureSeconds, timeoutSeconds);
}

}  // namespace kov
