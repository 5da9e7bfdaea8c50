#include "records/Calendar.h"

#include <chrono>
#include <cmath>

namespace kov {

namespace chr = std::chrono;

std::int64_t daysFromCivil(int year, int month, int day) {
  return chr::sys_days{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}}
      .time_since_epoch()
      .count();
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
  const chr::year_month_day date{chr::sys_days{chr::days{days}}};
  year = static_cast<int>(date.year());
  month = static_cast<int>(static_cast<unsigned>(date.month()));
  day = static_cast<int>(static_cast<unsigned>(date.day()));
}

ZoneTime zoneTimeOf(std::int64_t zoneSeconds, std::int32_t nanoseconds, std::int64_t utDay) {
  ZoneTime r;
  const std::int64_t days = floorDiv(zoneSeconds, 86400);
  const std::int64_t secondOfDay = zoneSeconds - days * 86400;
  civilFromDays(days, r.year, r.month, r.day);
  r.hour = static_cast<int>(secondOfDay / 3600);
  r.minute = static_cast<int>(secondOfDay / 60 % 60);
  r.second = static_cast<int>(secondOfDay % 60);
  const int hundredths = nanoseconds / 10'000'000;
  r.secondsSinceMidnight = static_cast<float>(secondOfDay) + static_cast<float>(hundredths) / 100.0f;
  r.utDay = utDay;
  return r;
}

UtcInstant utcFromZoneTime(int year, int month, int day, double zoneSeconds, int utOffsetMinutes) {
  std::int64_t mjd = daysFromCivil(year, month, day) + kMjdOf1970;
  double seconds = zoneSeconds - 60.0 * utOffsetMinutes;
  const double days = std::floor(seconds / 86400.0);
  mjd += static_cast<std::int64_t>(days);
  seconds -= days * 86400.0;
  return UtcInstant{static_cast<std::int32_t>(mjd), seconds};
}

}  // namespace kov
