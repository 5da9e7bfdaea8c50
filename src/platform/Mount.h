#pragma once
// What the alignment asks of a motorised mount: where it says it points, and a slew to a
// place of its own coordinates that it reports done (or refuses, or never finishes).
#include <optional>
#include <string>

namespace kov {

// A place as the mount reports and takes it: right ascension and declination of its own
// coordinates (the equinox of date for an INDI telescope), degrees.
struct MountPlace {
  double raDeg = 0, decDeg = 0;
};

enum class SlewState {
  done,     // the mount reports the slew ended where it was sent
  moving,   // not yet
  failed,   // the mount gave up or refused on the way (the reason says what it said)
};

class Mount {
 public:
  virtual ~Mount() = default;
  // Where the mount points now; nothing, with the reason, when it has not said.
  virtual std::optional<MountPlace> place(std::string& why) = 0;
  // Sends the mount to `to` (and tracking there). False with the reason when the mount
  // cannot take the slew at all: parked, refused at once, gone.
  virtual bool slewTo(const MountPlace& to, std::string& why) = 0;
  // Whether the mount can be sent at all now (not parked); false with the reason.
  virtual bool canSlew(std::string& /*why*/) { return true; }
  // The slew that slewTo began: waits up to `seconds` (0: only looks) for it to end.
  virtual SlewState waitForSlew(double seconds, std::string& why) = 0;
  // Stops a slew under way (at the end of a run that is cut short); false when it cannot.
  virtual bool stop() { return false; }
  virtual std::string describe() const = 0;
  // From another thread: a waitForSlew under way gives up soon (at the end of the run).
  virtual void interrupt() {}
};

}  // namespace kov
