#include "platform/ManualClock.h"

#include <cmath>

#include "records/Calendar.h"

namespace kov {

void ManualClock::set(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  setZone(0, year, month, day, hour, minute, second, hundredths);
}

void ManualClock::setZone(int offsetMinutes, int year, int month, int day, int hour, int minute, int second,
                          int hundredths) {
  const std::int64_t seconds =
      daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60LL;
  centis_ = seconds * 100 + hundredths;
}

void ManualClock::advance(double seconds) {
  // Whole hundredths; the tiny bias keeps 0.29 from reading 0.28.
  centis_ += static_cast<std::int64_t>(std::floor(seconds * 100.0 + 1e-6));
}

SystemTime ManualClock::now() {
  ++reads_;
  SystemTime t;
  const std::int64_t centis = centis_;
  t.seconds = centis >= 0 ? centis / 100 : -((-centis + 99) / 100);
  t.nanoseconds = static_cast<std::int32_t>((centis - t.seconds * 100) * 10'000'000);
  t.localOffsetSeconds = localOffset_;
  return t;
}

}  // namespace kov
