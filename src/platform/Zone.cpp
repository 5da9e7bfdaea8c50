#include "platform/Zone.h"

#include <cstdio>

namespace kov {

namespace {

class FixedZone : public Zone {
 public:
  explicit FixedZone(std::int32_t minutes) : minutes_(minutes) {}
  std::int32_t offsetMinutesAt(std::int64_t) const override { return minutes_; }
  std::string name() const override {
    const std::int32_t m = minutes_ < 0 ? -minutes_ : minutes_;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", minutes_ < 0 ? '-' : '+', static_cast<int>(m / 60),
                  static_cast<int>(m % 60));
    return buf;
  }

 private:
  std::int32_t minutes_;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int64_t Zone::universalOf(std::int64_t zoneSeconds) const {
  // No zone changes its offset twice within two days: the offsets a day either side are
  // the only candidates.
  const std::int64_t before = offsetMinutesAt(zoneSeconds - 86400) * std::int64_t{60};
  const std::int64_t after = offsetMinutesAt(zoneSeconds + 86400) * std::int64_t{60};
  const std::int64_t first = zoneSeconds - before, second = zoneSeconds - after;
  const bool firstHolds = offsetMinutesAt(first) * std::int64_t{60} == before;
  const bool secondHolds = offsetMinutesAt(second) * std::int64_t{60} == after;
  if (firstHolds && secondHolds) return first < second ? first : second;
  if (secondHolds) return second;
  return first;
}

std::unique_ptr<Zone> makeFixedZone(std::int32_t offsetMinutes) { return std::make_unique<FixedZone>(offsetMinutes); }

std::unique_ptr<Zone> parseFixedZone(std::string_view t) {
  if (t.size() < 2 || (t[0] != '+' && t[0] != '-')) return nullptr;
  const bool negative = t[0] == '-';
  t.remove_prefix(1);
  int hours = 0, minutes = 0;
  auto two = [&](std::size_t at, int& out) {
    if (at + 2 > t.size() || !isDigit(t[at]) || !isDigit(t[at + 1])) return false;
    out = (t[at] - '0') * 10 + (t[at + 1] - '0');
    return true;
  };
  if (!two(0, hours)) return nullptr;
  if (t.size() == 5 && t[2] == ':') {
    if (!two(3, minutes)) return nullptr;
  } else if (t.size() == 4) {
    if (!two(2, minutes)) return nullptr;
  } else if (t.size() != 2) {
    return nullptr;
  }
  if (minutes >= 60) return nullptr;
  const std::int32_t total = (hours * 60 + minutes) * (negative ? -1 : 1);
  if (total < -12 * 60 || total > 14 * 60) return nullptr;
  return makeFixedZone(total);
}

bool looksLikeZoneName(std::string_view t) {
  if (t.empty() || t.size() > 64) return false;
  if (!((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z'))) return false;
  for (const char c : t)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '/' || c == '_' || c == '-' ||
          c == '+'))
      return false;
  return t.find('/') != std::string_view::npos || t == "UTC" || t == "GMT" || t == "UCT" || t == "Zulu";
}

}  // namespace kov
