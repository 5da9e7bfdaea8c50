#pragma once
// A line of the browser view's own over row 25 of the local screen, for a while: which
// key a page sent, what the board's clock is against a phone's. Only the local screen
// shows it; the browser view and the hardcopy never do.
#include <chrono>
#include <string>

#include "machine/Console.h"

namespace kov::web {

class BoardNotice {
 public:
  using Clock = std::chrono::steady_clock;
  // Shows `utf8` (cut to the row) until `until`.
  void show(const std::string& utf8, Clock::time_point until);
  bool shows(Clock::time_point now) const { return now < until_; }
  // Swaps the notice with row 25 of the console; the second call puts the row back.
  void swap(Console& console) { console.swapTextRow(kTextRows, row_); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  TextCell row_[kTextColumns];
  Clock::time_point until_{};
};

}  // namespace kov::web
