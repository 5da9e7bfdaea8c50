#pragma once
// When a front end that waits between changes may show a frame and when it must look at
// the screen again. Every front end (terminal, window, browser view alone) asks one Pacer
// of its own; none decides on its own when to sleep.
//
// The clock that the program shows turns its seconds at whole seconds of the system's
// real-time clock (every clock source keeps that alignment), so with nothing new on the
// screen nothing can change before the next whole second, or the next blink phase while a
// cell blinks. A changed frame goes out at once unless the last one went out less than a
// display refresh ago; after a frame the program's next step runs at once, since it may
// finish the change (the marker is drawn on the hidden page and shown one step later).
#include <chrono>

namespace kov {

// The two clocks the pacing reads, at one instant.
struct PaceTime {
  std::chrono::steady_clock::time_point steady;  // now, on the monotonic clock
  std::chrono::nanoseconds intoSecond{0};        // how far the real-time clock is into its second
  // Both clocks, read now.
  static PaceTime now();
};

class Pacer {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  // One display refresh: at most one frame in this time.
  static constexpr std::chrono::microseconds kRefresh{16667};
  // A little past the second, so that the clock read after waking has turned.
  static constexpr std::chrono::microseconds kPastTheSecond{1000};
  // Blinking cells change every half second.
  static constexpr std::chrono::milliseconds kBlinkHalfPeriod{500};

  // The earliest instant at which a changed frame may go out: `now`, or one refresh after
  // the last frame.
  Instant frameAt(Instant now) const;
  // A frame went out at `at`.
  void frameShown(Instant at);
  // When to look at the screen again, after a look that showed a frame (`shown`) or found
  // nothing new. After a frame: at once, unless it went out less than a refresh after the
  // one before (a front end that cannot hold a frame back), then a refresh after it.
  // After nothing new: just past the next whole second of the clock or, while a cell
  // blinks, the next blink phase, whichever comes first.
  Instant nextLook(const PaceTime& now, bool shown, bool blinking = false) const;
  // Whether blinking cells are in their visible phase at `at`.
  static bool blinkOn(Instant at);

 private:
  Instant last_{};           // the last frame
  Instant beforeLast_{};     // the one before it
  bool anyShown_ = false;
};

}  // namespace kov
