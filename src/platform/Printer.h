#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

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

// The person asked for the end while the printer was waited for: the job is dropped.
struct PrinterCancelled {};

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

  // What the printer does while it waits for a device that is not ready: the program
  // passes a step that keeps its screen, keys and signals served (and may throw
  // PrinterCancelled). Without one the printer only sleeps a little.
  void setWait(std::function<void()> wait) { wait_ = std::move(wait); }

 protected:
  void pause() const {
    if (wait_)
      wait_();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

 private:
  std::function<void()> wait_;
};

}  // namespace kov
