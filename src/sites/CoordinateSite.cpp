#include "sites/CoordinateSite.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sites/SiteLoader.h"

namespace kov {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number, all of the text; a leading + is allowed.
std::optional<double> decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

struct Angle {
  double degrees = 0;  // signed: north and east positive
  char axis = 0;       // 'N' for a latitude letter, 'E' for a longitude letter, 0 for none
};

std::optional<Angle> angle(std::string_view s) {
  Angle a;
  if (!s.empty()) {
    const char c = static_cast<char>(s.back() & ~0x20);
    if (c == 'N' || c == 'S' || c == 'E' || c == 'W') {
      s.remove_suffix(1);
      s = trimmed(s);
      if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;  // a sign and a letter
      a.axis = (c == 'N' || c == 'S') ? 'N' : 'E';
      const auto v = decimal(s);
      if (!v) return std::nullopt;
      a.degrees = (c == 'S' || c == 'W') ? -*v : *v;
      return a;
    }
  }
  const auto v = decimal(s);
  if (!v) return std::nullopt;
  a.degrees = *v;
  return a;
}

std::string position(double v, char positive, char negative) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f%c", std::fabs(v), v < 0 ? negative : positive);
  return buf;
}

}  // namespace

bool looksLikeCoordinates(std::string_view text) {
  text = trimmed(text);
  if (text.empty() || text.find(',') == std::string_view::npos) return false;
  const char c = text.front();
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

SiteRecord siteAtPosition(double latitude, double longitude, int elevation) {
  const std::string lat = position(latitude, 'N', 'S'), lon = position(longitude, 'E', 'W');
  SiteRecord r;
  parseSiteLine("-," + lon + "," + lat + "," + std::to_string(elevation) + ",0", r);
  r.name = lat + " " + lon;
  return r;
}

std::optional<SiteRecord> coordinateSite(std::string_view text, std::string& error) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(trimmed(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const std::string shown(text);
  if (parts.size() < 2 || parts.size() > 3) {
    error = "'" + shown + "' is not LAT,LON[,ELEVATION]";
    return std::nullopt;
  }
  auto first = angle(parts[0]), second = angle(parts[1]);
  if (!first || !second) {
    error = "'" + shown + "': write decimal degrees, with a sign or a letter N/S, E/W (e.g. 51.4769N,0.0015W,46)";
    return std::nullopt;
  }
  // With letters the order is free; without them latitude comes first.
  if (first->axis == 'E' && second->axis != 'E') std::swap(first, second);
  if (first->axis == 'E' || second->axis == 'N') {
    error = "'" + shown + "': one latitude (N/S) and one longitude (E/W) are needed";
    return std::nullopt;
  }
  if (std::fabs(first->degrees) > 90) {
    error = "'" + shown + "': the latitude must be from 90 S to 90 N";
    return std::nullopt;
  }
  if (std::fabs(second->degrees) > 180) {
    error = "'" + shown + "': the longitude must be from 180 W to 180 E";
    return std::nullopt;
  }
  int elevation = 0;
  if (parts.size() == 3) {
    const auto v = decimal(parts[2]);
    if (!v || std::nearbyint(*v) < -500 || std::nearbyint(*v) > 9000) {
      error = "'" + shown + "': the elevation must be a number of metres from -500 to 9000";
      return std::nullopt;
    }
    elevation = static_cast<int>(std::nearbyint(*v));
  }
  return siteAtPosition(first->degrees, second->degrees, elevation);
}

}  // namespace kov
