#include "platform/Pacing.h"

#include <algorithm>
#include <ctime>

namespace kov {

PaceTime PaceTime::now() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  return PaceTime{std::chrono::steady_clock::now(), std::chrono::nanoseconds(real.tv_nsec)};
}

Pacer::Instant Pacer::frameAt(Instant now) const {
  if (!anyShown_) return now;
  return std::max(now, last_ + std::chrono::duration_cast<Instant::duration>(kRefresh));
}

void Pacer::frameShown(Instant at) {
  beforeLast_ = anyShown_ ? last_ : at - kRefresh;
  last_ = at;
  anyShown_ = true;
}

Pacer::Instant Pacer::nextLook(const PaceTime& now, bool shown, bool blinking) const {
  const auto refresh = std::chrono::duration_cast<Instant::duration>(kRefresh);
  if (shown) return last_ - beforeLast_ >= refresh ? now.steady : last_ + refresh;
  const auto toSecond = std::chrono::seconds(1) - now.intoSecond + kPastTheSecond;
  Instant at = now.steady + std::chrono::duration_cast<Instant::duration>(toSecond);
  if (blinking) {
    const auto half = std::chrono::duration_cast<Instant::duration>(kBlinkHalfPeriod);
    const auto sinceEpoch = now.steady.time_since_epoch();
    at = std::min(at, Instant((sinceEpoch / half + 1) * half));
  }
  return at;
}

bool Pacer::blinkOn(Instant at) {
  return (at.time_since_epoch() / std::chrono::duration_cast<Instant::duration>(kBlinkHalfPeriod)) % 2 == 0;
}

}  // namespace kov
