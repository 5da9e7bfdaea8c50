#include "platform/ManualClock.h"

#include <chrono>
#include <cmath>

namespace kov {

namespace chr = std::chrono;

void ManualClock::set(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  days_ = chr::sys_days{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}}
              .time_since_epoch()
              .count();
  secondOfDay_ = hour * 3600.0 + minute * 60.0 + second + hundredths / 100.0;
}

void ManualClock::advance(double seconds) {
  secondOfDay_ += seconds;
  const double wholeDays = std::floor(secondOfDay_ / 86400.0);
  days_ += static_cast<long long>(wholeDays);
  secondOfDay_ -= wholeDays * 86400.0;
}

ClockReading ManualClock::read() {
  ++reads_;
  const chr::year_month_day date{chr::sys_days{chr::days{days_}}};
  ClockReading r;
  r.year = static_cast<int>(date.year());
  r.month = static_cast<int>(static_cast<unsigned>(date.month()));
  r.day = static_cast<int>(static_cast<unsigned>(date.day()));
  // Whole hundredths; the tiny bias keeps 0.29 from reading 0.28.
  const long long centis = static_cast<long long>(std::floor(secondOfDay_ * 100.0 + 1e-6));
  const long long whole = centis / 100;
  r.hour = static_cast<int>(whole / 3600);
  r.minute = static_cast<int>(whole / 60 % 60);
  r.second = static_cast<int>(whole % 60);
  r.secondsSinceMidnight = static_cast<float>(whole) + static_cast<float>(centis % 100) / 100.0f;
  return r;
}

}  // namespace kov
