// The host's zones: tz-database names through the date library's reading of the system's
// tzdata, and the machine's own zone through the C library (TZ, /etc/localtime).
#include <ctime>
#include <stdexcept>

#include <date/tz.h>

#include "platform/Zone.h"

namespace kov {

namespace {

class NamedZone : public Zone {
 public:
  explicit NamedZone(const date::time_zone* zone) : zone_(zone) {}
  std::int32_t offsetMinutesAt(std::int64_t utSeconds) const override {
    const date::sys_seconds t{std::chrono::seconds(utSeconds)};
    return static_cast<std::int32_t>(zone_->get_info(t).offset.count() / 60);
  }
  std::string name() const override { return std::string(zone_->name()); }

 private:
  const date::time_zone* zone_;
};

// localtime_r reads TZ once, as every other part of the C library does; nothing in kov
// sets it.
class MachineZone : public Zone {
 public:
  std::int32_t offsetMinutesAt(std::int64_t utSeconds) const override {
    const std::time_t t = static_cast<std::time_t>(utSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff / 60);
  }
  std::string name() const override { return "the machine's zone"; }
};

}  // namespace

std::unique_ptr<Zone> findNamedZone(const std::string& name) {
  if (!looksLikeZoneName(name)) return nullptr;
  try {
    return std::make_unique<NamedZone>(date::locate_zone(name));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<Zone> machineZone() { return std::make_unique<MachineZone>(); }

}  // namespace kov
