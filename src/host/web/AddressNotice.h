#pragma once
// The browser view's address on the local screen, over row 25: for the first seconds of
// the run and again for a while after each press of F2 (a key the program never reads).
// Only the local screen shows it; the browser view and the hardcopy never do.
#include <chrono>
#include <string>
#include <string_view>

#include "machine/Console.h"
#include "machine/Keyboard.h"

namespace kov::web {

// f·2 of the PC's keyboard: F2 in the terminal and in the window.
constexpr std::uint8_t kAddressKey = 0x63;

class AddressNotice {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kShownFor{10};

  // `label` in the language of the screens, then the page's address; an address too long
  // for the row is shown without its token, which the user set and knows.
  AddressNotice(std::string_view label, const std::string& page, Clock::time_point start);

  // Whether the notice shows at `now`; a press of the key among the events not yet read
  // shows it again.
  bool shows(const KeyboardState& keys, Clock::time_point now);
  // Swaps the notice with row 25 of the console; the second call puts the row back.
  void swap(Console& console) { console.swapTextRow(kTextRows, row_); }
  // The text of the row, UTF-8.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  TextCell row_[kTextColumns];
  Clock::time_point until_;
};

}  // namespace kov::web
