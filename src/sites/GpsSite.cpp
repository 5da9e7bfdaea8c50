#include "sites/GpsSite.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "records/ProgramEnd.h"
#include "machine/Console.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "sites/CoordinateSite.h"

namespace kov {

namespace {

// The rows of the wait screen's reason, and how wide they are.
constexpr int kReasonRow = 14, kReasonRows = 4, kReasonColumn = 20, kReasonWidth = 60;
constexpr int kEndKeyRow = kReasonRow + kReasonRows + 1;

// What the receiver gives while there is no site: a fix out of range is no site, and
// the reason says why.
class FixWatch {
 public:
  explicit FixWatch(PositionSource& source) : source_(source) {}
  std::optional<SiteRecord> poll(std::chrono::milliseconds wait) {
    // A lost connection ends what the last one said: the next gpsd's reports tell anew.
    if (!source_.failure().empty()) rangeFault_.clear();
    const auto fix = source_.poll(wait);
    if (!fix) return std::nullopt;
    const std::string fault = positionFault(fix->latitude, fix->longitude, fix->elevation);
    if (!fault.empty()) {
      rangeFault_ = "the receiver's fix is out of range (" + fault + ")";
      return std::nullopt;
    }
    return siteAtPosition(fix->latitude, fix->longitude, static_cast<int>(std::nearbyint(fix->elevation)));
  }
  // Why there is no site yet: the service out of reach, a fix out of range, what the
  // receiver has so far; empty when nothing is known. A wait that goes on says so after a
  // fix out of range; one that has ended does not.
  std::string reason(bool goingOn) const {
    if (std::string failure = source_.failure(); !failure.empty()) return failure;
    if (!rangeFault_.empty()) return goingOn ? rangeFault_ + "; waiting for a good one" : rangeFault_;
    return source_.waitingFor();
  }

 private:
  PositionSource& source_;
  std::string rangeFault_;
};

void writeAt(Console& console, int row, int column, int colour, const std::string& text) {
  console.setTextColour(colour);
  console.setCursor(row, column);
  console.writeText(text);
}

// The reason without the service's name, which the screen shows above it.
std::string withoutService(const std::string& reason, const std::string& where) {
  if (reason.rfind(where + " ", 0) == 0) return reason.substr(where.size() + 1);
  return reason;
}

// The reason in lines of at most `width` bytes, broken at blanks where it can be.
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t cut = text.size();
    if (cut > width) {
      cut = text.rfind(' ', width);
      if (cut == std::string_view::npos || cut == 0) cut = width;
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

void showReason(Console& console, const std::string& reason) {
  const std::vector<std::string> lines = wrapped(reason, kReasonWidth);
  for (int i = 0; i < kReasonRows; ++i) {
    std::string line = static_cast<std::size_t>(i) < lines.size() ? lines[static_cast<std::size_t>(i)] : "";
    line.resize(kReasonWidth, ' ');
    writeAt(console, kReasonRow + i, kReasonColumn, 7, shiftJisBytes(line));
  }
}

}  // namespace

std::optional<GpsService> gpsService(std::string_view option) {
  if (option.size() < 3) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i)
    if ((option[i] | 0x20) != "gps"[i]) return std::nullopt;
  GpsService service;
  option.remove_prefix(3);
  if (option.empty()) return service;
  if (option.front() != ':' || option.size() < 2) return std::nullopt;
  option.remove_prefix(1);
  const std::size_t colon = option.rfind(':');
  if (colon == std::string_view::npos) {
    service.port = std::string(option);
  } else {
    service.host = std::string(option.substr(0, colon));
    service.port = std::string(option.substr(colon + 1));
  }
  if (service.host.empty() || service.port.empty()) return std::nullopt;
  return service;
}

SiteRecord waitForFixOnScreen(PositionSource& source, Console& console, const TextColours& colours,
                              const Catalogue& catalogue) {
  console.clearScreen();
  writeAt(console, 10, 20, colours[4], shiftJisBytes(catalogue.tr("ＧＰＳ の測位 ( ３Ｄ ) を待っています.")));
  writeAt(console, 12, 20, 7, shiftJisBytes(source.where()));
  writeAt(console, kEndKeyRow, 20, 7, shiftJisBytes(catalogue.tr("[ ESC ] で終了")));
  FixWatch watch(source);
  std::string shown;
  for (;;) {
    // A screen that takes no keys (the browser view alone) does not wait in its key
    // reads: the receiver's poll waits instead.
    if (const auto site = watch.poll(std::chrono::milliseconds(console.takesKeys() ? 0 : 250))) {
      console.setTextColour(7);
      return *site;
    }
    if (const std::string reason = withoutService(watch.reason(true), source.where()); reason != shown) {
      showReason(console, reason);
      shown = reason;
    }
    console.flushTypeAhead();
    const std::uint8_t key = console.latestKeyCode();
    if (key == scan::esc || key == scan::q) endWithStatus(0);
  }
}

SiteRecord waitForFix(PositionSource& source, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + limit;
  constexpr std::chrono::milliseconds kSlice{250};
  FixWatch watch(source);
  for (;;) {
    // A service that cannot be reached (or went away) ends the wait at once: no fix
    // comes from it.
    if (const std::string failure = source.failure(); !failure.empty()) throw FatalError("--site=gps: " + failure);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (const auto site = watch.poll(std::clamp(left, std::chrono::milliseconds(0), kSlice))) return *site;
    if (Clock::now() >= end) {
      const std::string reason = watch.reason(false);
      throw FatalError("--site=gps: no three-dimensional fix from " + source.where() + " within " +
                       std::to_string(limit.count() / 1000) + " s" + (reason.empty() ? "" : ": " + reason));
    }
  }
}

}  // namespace kov
