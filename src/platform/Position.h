#pragma once
// Where the site is, from a receiver the host has (a GPS through gpsd).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace kov {

struct PositionFix {
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
  double elevation = 0;  // metres above mean sea level
};

class PositionSource {
 public:
  virtual ~PositionSource() = default;
  // A three-dimensional fix when one has come within `wait`; empty otherwise.
  virtual std::optional<PositionFix> poll(std::chrono::milliseconds wait) = 0;
  // Why no fix can come (the receiver's service cannot be reached); empty while it can.
  virtual std::string failure() const = 0;
  // While the service is there: what it sent that is not yet a fix (a two-dimensional
  // fix, no fix); empty when it has sent nothing of the kind.
  virtual std::string waitingFor() const { return {}; }
  // The service, as messages name it ("gpsd at localhost:2947").
  virtual std::string where() const = 0;
};

// gpsd's position at HOST:PORT, implemented in host/gps.
std::unique_ptr<PositionSource> openGpsd(const std::string& host, const std::string& port);

}  // namespace kov
