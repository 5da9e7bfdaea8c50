#include "host/mount/IndiMount.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <baseclient.h>
#include <basedevice.h>
#include <indiproperty.h>
#include <indipropertynumber.h>
#include <indipropertyswitch.h>

#include "host/camera/IndiConnection.h"

namespace kov {

namespace {

// The standard properties of an INDI telescope.
constexpr const char* kCoordinates = "EQUATORIAL_EOD_COORD";  // RA (hours), DEC (degrees)
constexpr const char* kPark = "TELESCOPE_PARK";
constexpr const char* kOnSet = "ON_COORD_SET";
constexpr const char* kAbort = "TELESCOPE_ABORT_MOTION";

// The angle between two places, degrees: how far a slew still has to go.
double separationDeg(const MountPlace& a, const MountPlace& b) {
  constexpr double d = 3.14159265358979323846 / 180;
  const double c = std::sin(a.decDeg * d) * std::sin(b.decDeg * d) +
                   std::cos(a.decDeg * d) * std::cos(b.decDeg * d) * std::cos((a.raDeg - b.raDeg) * d);
  return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) / d;
}

class IndiMount final : public Mount, private INDI::BaseClient {
 public:
  IndiMount(const IndiAddress& address, double timeoutSeconds) : address_(address) {
    connectAndFind(*this, address, {" for the mount", "indi_simulator_telescope", "no mount", "no mount named"}, mutex_,
                   changed_, timeoutSeconds, [this] { return !mount_.empty() && havePlace_; });
  }
  ~IndiMount() override { disconnectServer(); }

  std::optional<MountPlace> place(std::string& why) override {
    std::lock_guard lock(mutex_);
    if (lost_) {
      why = "the INDI server of the mount went away";
      return std::nullopt;
    }
    return place_;
  }

  bool canSlew(std::string& why) override {
    std::lock_guard lock(mutex_);
    return canSlewLocked(why);
  }

  bool slewTo(const MountPlace& to, std::string& why) override {
    std::string mount;
    {
      std::lock_guard lock(mutex_);
      if (!canSlewLocked(why)) return false;
      mount = mount_;
      target_ = to;
      slewing_ = true;
      sawBusy_ = false;
      state_ = IPS_IDLE;
      message_.clear();
    }
    INDI::BaseDevice device = getDevice(mount.c_str());
    // Tracking where the slew ends, so that the frames there are sharp.
    INDI::PropertySwitch onSet = device.getSwitch(kOnSet);
    if (onSet.isValid()) sendNewSwitch(mount.c_str(), kOnSet, "TRACK");
    INDI::PropertyNumber coordinates = device.getNumber(kCoordinates);
    if (!coordinates.isValid() || coordinates.findWidgetByName("RA") == nullptr ||
        coordinates.findWidgetByName("DEC") == nullptr) {
      why = mount + " takes no equatorial coordinates";
      return false;
    }
    if (coordinates.getPermission() == IP_RO) {
      why = mount + " does not take slews";
      return false;
    }
    coordinates.findWidgetByName("RA")->setValue(to.raDeg / 15.0);
    coordinates.findWidgetByName("DEC")->setValue(to.decDeg);
    sendNewNumber(coordinates);
    return true;
  }

  SlewState waitForSlew(double seconds, std::string& why) override {
    std::unique_lock lock(mutex_);
    auto over = [this] { return lost_ || interrupted_ || state_ == IPS_ALERT || arrived(); };
    changed_.wait_for(lock, std::chrono::duration<double>(seconds), over);
    if (lost_) {
      why = "the INDI server of the mount went away";
      return SlewState::failed;
    }
    if (state_ == IPS_ALERT) {
      why = mount_ + " did not take the slew" + (message_.empty() ? "" : " (" + message_ + ")");
      slewing_ = false;
      return SlewState::failed;
    }
    if (arrived()) {
      slewing_ = false;
      return SlewState::done;
    }
    if (interrupted_) why = "the run ended";
    return interrupted_ ? SlewState::failed : SlewState::moving;
  }

  bool stop() override {
    std::string mount;
    {
      std::lock_guard lock(mutex_);
      if (lost_) return false;
      mount = mount_;
      slewing_ = false;
    }
    INDI::BaseDevice device = getDevice(mount.c_str());
    if (!device.getSwitch(kAbort).isValid()) return false;
    sendNewSwitch(mount.c_str(), kAbort, "ABORT");
    return true;
  }

  std::string describe() const override {
    return "INDI mount " + mount_ + " at " + address_.host + ":" + std::to_string(address_.port);
  }

  void interrupt() override {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
  }

 protected:
  void newProperty(INDI::Property property) override {
    const std::string device = property.getDeviceName();
    if (!address_.device.empty() && device != address_.device) return;
    if (property.isNameMatch("CONNECTION")) connectDevice(device.c_str());
    if (property.isNameMatch(kCoordinates)) {
      std::lock_guard lock(mutex_);
      if (mount_.empty()) mount_ = device;
    }
    updateProperty(property);
  }

  void updateProperty(INDI::Property property) override {
    std::lock_guard lock(mutex_);
    if (mount_.empty() || property.getDeviceName() != mount_) return;
    if (property.isNameMatch(kCoordinates)) {
      INDI::PropertyNumber n(property);
      const auto* ra = n.findWidgetByName("RA");
      const auto* dec = n.findWidgetByName("DEC");
      if (ra == nullptr || dec == nullptr) return;
      place_ = {std::fmod(ra->getValue() * 15.0 + 360.0, 360.0), dec->getValue()};
      havePlace_ = true;
      state_ = n.getState();
      if (state_ == IPS_BUSY) sawBusy_ = true;
      changed_.notify_all();
    } else if (property.isNameMatch(kPark)) {
      INDI::PropertySwitch s(property);
      const auto* park = s.findWidgetByName("PARK");
      parked_ = park != nullptr && park->getState() == ISS_ON;
      changed_.notify_all();
    }
  }

  void newMessage(INDI::BaseDevice device, int id) override {
    std::lock_guard lock(mutex_);
    if (device.getDeviceName() != mount_) return;
    message_ = device.messageQueue(static_cast<std::size_t>(id));
    // The driver's time stamp before the text is left out.
    const std::size_t colon = message_.find(": ");
    if (colon != std::string::npos && colon < 24) message_.erase(0, colon + 2);
  }

  // The messages of devices other than the mount (a camera's among them) are not written to
  // the terminal, where the screen is.
  void newUniversalMessage(std::string) override {}

  void serverDisconnected(int) override {
    std::lock_guard lock(mutex_);
    lost_ = true;
    changed_.notify_all();
  }

 private:
  bool canSlewLocked(std::string& why) const {
    if (lost_) why = "the INDI server of the mount went away";
    else if (parked_) why = mount_ + " is parked: unpark it, then start again";
    return !lost_ && !parked_;
  }

  // The slew has ended where it was sent: the mount says so after it was seen moving, or
  // it was there already.
  bool arrived() const {
    if (!slewing_ || state_ != IPS_OK) return false;
    return sawBusy_ || separationDeg(place_, target_) < 0.01;
  }

  IndiAddress address_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string mount_, message_;
  MountPlace place_, target_;
  IPState state_ = IPS_IDLE;
  bool havePlace_ = false, parked_ = false, slewing_ = false, sawBusy_ = false, lost_ = false, interrupted_ = false;
};

}  // namespace

std::unique_ptr<Mount> openIndiMount(const IndiAddress& address, double timeoutSeconds) {
  return std::make_unique<IndiMount>(address, timeoutSeconds);
}

}  // namespace kov
