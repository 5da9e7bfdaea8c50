#include "sites/GpsSite.h"

#include <cmath>

#include "machine/Console.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "records/ProgramEnd.h"
#include "sites/CoordinateSite.h"

namespace kov {

namespace {

SiteRecord siteOfFix(const PositionFix& fix) {
  return siteAtPosition(fix.latitude, fix.longitude, static_cast<int>(std::nearbyint(fix.elevation)));
}

void writeAt(Console& console, int row, int column, int colour, const std::string& text) {
  console.setTextColour(colour);
  console.setCursor(row, column);
  console.writeText(text);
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
  writeAt(console, 10, 20, colours[4], sj(catalogue.tr("ＧＰＳ の測位 ( ３Ｄ ) を待っています.")));
  writeAt(console, 12, 20, 7, sj(source.where()));
  writeAt(console, 16, 20, 7, sj(catalogue.tr("[ ESC ] で終了")));
  std::string shownFailure;
  for (;;) {
    // A screen that takes no keys (the browser view alone) does not wait in its key
    // reads: the receiver's poll waits instead.
    if (const auto fix = source.poll(std::chrono::milliseconds(console.takesKeys() ? 0 : 250))) {
      console.setTextColour(7);
      return siteOfFix(*fix);
    }
    if (const std::string failure = source.failure(); failure != shownFailure) {
      writeAt(console, 14, 20, 7, std::string(60, ' '));
      writeAt(console, 14, 20, 7, sj(failure.substr(0, 60)));
      shownFailure = failure;
    }
    console.flushTypeAhead();
    const std::uint8_t key = console.latestKeyCode();
    if (key == scan::esc || key == scan::q) endWithStatus(0);
  }
}

SiteRecord waitForFix(PositionSource& source, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  constexpr std::chrono::milliseconds kSlice{250};
  for (;;) {
    if (const auto fix = source.poll(kSlice)) return siteOfFix(*fix);
    if (std::chrono::steady_clock::now() >= end) {
      const std::string failure = source.failure();
      throw FatalError("--site=gps: no three-dimensional fix from " + source.where() + " within " +
                       std::to_string(limit.count() / 1000) + " s" + (failure.empty() ? "" : ": " + failure));
    }
  }
}

}  // namespace kov
