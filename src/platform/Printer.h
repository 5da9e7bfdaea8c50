#pragma once
#include <cstdint>

namespace kov {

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
