#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace kov {

// A printer sink that cannot be opened or written, or that is not ready in time; the job
// is abandoned and nothing half-written is left behind in a file.
class PrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The picture of the page that a printer stream prints, as PNG bytes (empty: none). The
// program knows the printer's command set; a printer that keeps pictures is handed this.
using PagePicture = std::function<std::string(const std::string& stream)>;

// The parallel printer port.
class Printer {
 public:
  virtual ~Printer() = default;
  // Called before the first byte and after the last byte of one hardcopy.
  virtual void beginJob() {}
  virtual void endJob() {}
  // Hands one byte to the printer.
  virtual void sendByte(std::uint8_t byte) = 0;
  // The file the last complete job went to, for a person to find it; empty when it went
  // to a device or failed.
  virtual std::string lastJobFile() const { return {}; }

  // After endJob: hands the printer as much of the job as it takes now, without waiting;
  // true once all of it has gone. A device that is not ready keeps the rest (false) until
  // its patience has run out (PrinterError). A printer that takes a job whole at endJob
  // has nothing left here.
  virtual bool moveOn() { return true; }
};

}  // namespace kov
