#pragma once
// When a front end that waits between changes must wake again. The clock that the
// program shows turns its seconds at whole seconds of the system's real-time clock
// (every clock source keeps that alignment), so between changes nothing new can appear
// before the next whole second.
#include <chrono>

namespace kov::pacing {

// One display refresh: at most this often a changed screen is shown.
constexpr std::chrono::microseconds kRefresh{16667};
// A little past the second, so that the clock read after waking has turned.
constexpr std::chrono::microseconds kPastTheSecond{1000};

// The time from now until just past the next whole second of the real-time clock.
std::chrono::microseconds untilNextWholeSecond();

}  // namespace kov::pacing
