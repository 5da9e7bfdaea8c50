#pragma once
// The browser view's address on the local screen. Over the last rows for the first
// seconds of the run: in one row where it fits, else over rows 24 and 25, never cut. F2 (a
// key the program never reads) brings up a screen of its own with the address as a QR
// code; F2 again shows the next address of this machine, any other key goes back.
// Only the local screen shows them; the browser view and the hardcopy never do.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Console.h"
#include "host/web/AddressScreen.h"

namespace kov::web {

// f·2 of the PC's keyboard: F2 in the terminal and in the window.
constexpr std::uint8_t kAddressKey = 0x63;

class AddressNotice {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kShownFor{10};

  // `pages`: the page's addresses, the one the user most likely reaches first.
  AddressNotice(AddressTexts texts, std::vector<std::string> pages, Clock::time_point start,
                Clock::duration shownFor = kShownFor);

  // Has `show` show the local screen at `now`: the program's console, with the notice over
  // its last rows while it lasts, or the address screen while that is up. The keys that
  // came in meanwhile open, turn or close the address screen; those pressed on it are its
  // own and never reach the program.
  void show(Console& console, Clock::time_point now, const std::function<void(Console&)>& show);

 private:
  struct Row {
    int row;
    TextCell cells[kTextColumns];
  };
  struct Generations {
    std::uint64_t text = 0, graphics = 0;
    friend bool operator==(const Generations&, const Generations&) = default;
  };
  void swapRows(Console& console);
  void showScreen(Console& console, const std::function<void(Console&)>& show);
  void openScreen(std::size_t page);

  AddressTexts texts_;
  std::vector<std::string> pages_;
  std::vector<Row> rows_;
  Clock::time_point until_;
  std::unique_ptr<Console> screen_;
  std::size_t page_ = 0;
  // What the local front end was last shown of each console: it draws again only what it
  // sees change, so the console it is handed next must not look the same.
  Generations programShown_, screenShown_;
};

// The time the notice stays at start, from KOV_SERVE_NOTICE_SECONDS (whole seconds, 0 to
// 3600; empty: 10 s); throws FatalError for anything else.
std::chrono::steady_clock::duration noticeTime(std::string_view setting);

}  // namespace kov::web
