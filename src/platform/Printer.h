#pragma once
#include <cstdint>
#include <stdexcept>

namespace kov {

// A printer sink that cannot be opened or written; the job is abandoned and nothing
// half-written is left behind.
class PrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The parallel printer port.
class Printer {
 public:
  virtual ~Printer() = default;
  // Called before the first byte and after the last byte of one hardcopy.
  virtual void beginJob() {}
  virtual void endJob() {}
  // Hands one byte to the printer, waiting while it is busy.
  virtual void sendByte(std::uint8_t byte) = 0;
};

}  // namespace kov
