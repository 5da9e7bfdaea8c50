#include "sites/CoordinateSite.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sites/QuotedText.h"

namespace kov {

const char* const kCoordinateForms =
    "write LAT,LON[,ELEVATION] (or split by blanks) in decimal degrees with a sign or a letter N/S, E/W before "
    "or after them, or in degrees, minutes and seconds: 51.4769N,0.0015W,46 or -33.87 151.21 or "
    "51°28'36\"N 0°0'5\"W or 51:28:36N,0:0:5W or N51.4769,W0.0015";

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A decimal number without a sign, all of the text.
std::optional<double> unsignedDecimal(std::string_view s) {
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A decimal number, all of the text; a leading + or - is allowed.
std::optional<double> decimal(std::string_view s) {
  const bool negative = startsWith(s, "-");
  if (negative || startsWith(s, "+")) s.remove_prefix(1);
  const auto v = unsignedDecimal(s);
  if (!v) return std::nullopt;
  return negative ? -*v : *v;
}

// The marks people put after degrees, minutes and seconds.
constexpr std::string_view kDegreeMarks[] = {"\xC2\xB0", "\xC2\xBA"};  // °, º
constexpr std::string_view kMinuteMarks[] = {"'", "\xE2\x80\xB2"};          // ′
constexpr std::string_view kSecondMarks[] = {"\"", "''", "\xE2\x80\xB3"};   // ″

// The number up to the first of `marks` (the mark consumed); nullopt without a mark.
template <std::size_t N>
std::optional<std::string_view> upToMark(std::string_view& s, const std::string_view (&marks)[N]) {
  std::size_t best = std::string_view::npos, length = 0;
  for (const std::string_view m : marks)
    if (const std::size_t at = s.find(m); at < best || (at == best && at != std::string_view::npos && m.size() > length))
      best = at, length = m.size();
  if (best == std::string_view::npos) return std::nullopt;
  const std::string_view number = trimmed(s.substr(0, best));
  s = trimmed(s.substr(best + length));
  return number;
}

// Degrees, minutes and seconds: D°M'S", D°M', D°, D:M:S, D:M; minutes and seconds below 60.
std::optional<double> sexagesimal(std::string_view s) {
  std::vector<std::string_view> parts;
  if (s.find(':') != std::string_view::npos) {
    for (std::size_t start = 0;;) {
      const std::size_t colon = s.find(':', start);
      parts.push_back(s.substr(start, colon == std::string_view::npos ? colon : colon - start));
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
    if (parts.size() > 3) return std::nullopt;
  } else {
    const auto d = upToMark(s, kDegreeMarks);
    if (!d) return std::nullopt;
    parts.push_back(*d);
    if (!s.empty()) {
      const auto m = upToMark(s, kMinuteMarks);
      if (!m) return std::nullopt;
      parts.push_back(*m);
    }
    if (!s.empty()) {
      const auto sec = upToMark(s, kSecondMarks);
      if (!sec || !s.empty()) return std::nullopt;
      parts.push_back(*sec);
    }
  }
  double value = 0, unit = 1;
  for (std::size_t i = 0; i < parts.size(); ++i, unit /= 60) {
    const auto v = unsignedDecimal(parts[i]);
    if (!v || (i > 0 && *v >= 60)) return std::nullopt;
    value += *v * unit;
  }
  return value;
}

struct Angle {
  double degrees = 0;  // signed: north and east positive
  char axis = 0;       // 'N' for a latitude letter, 'E' for a longitude letter, 0 for none
};

char hemisphere(char c) {
  const char up = static_cast<char>(c & ~0x20);
  return (up == 'N' || up == 'S' || up == 'E' || up == 'W') ? up : '\0';
}

std::optional<Angle> angle(std::string_view s) {
  char letter = 0;
  if (!s.empty() && hemisphere(s.back())) {
    letter = hemisphere(s.back());
    s = trimmed(s.substr(0, s.size() - 1));
  }
  if (!s.empty() && hemisphere(s.front())) {
    if (letter) return std::nullopt;  // a letter at both ends
    letter = hemisphere(s.front());
    s = trimmed(s.substr(1));
  }
  const bool negative = startsWith(s, "-");
  if (negative || startsWith(s, "+")) {
    if (letter) return std::nullopt;  // a sign and a letter
    s.remove_prefix(1);
  }
  auto v = unsignedDecimal(s);
  if (!v) v = sexagesimal(s);
  if (!v) return std::nullopt;
  Angle a;
  a.degrees = (negative || letter == 'S' || letter == 'W') ? -*v : *v;
  a.axis = letter == 0 ? 0 : (letter == 'N' || letter == 'S') ? 'N' : 'E';
  return a;
}

// The parts of the text: split by commas when it holds one, else by runs of blanks (a
// hemisphere letter standing alone joins the number after it).
std::vector<std::string_view> partsOf(std::string_view text) {
  std::vector<std::string_view> parts;
  const bool commas = text.find(',') != std::string_view::npos;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = start;
    if (commas) {
      end = text.find(',', start);
      if (end == std::string_view::npos) end = text.size();
    } else {
      while (start < text.size() && isBlank(text[start])) ++start;
      if (start == text.size()) break;
      end = start;
      while (end < text.size() && !isBlank(text[end])) ++end;
      if (end - start == 1 && hemisphere(text[start])) {
        while (end < text.size() && isBlank(text[end])) ++end;
        while (end < text.size() && !isBlank(text[end])) ++end;
      }
    }
    parts.push_back(trimmed(text.substr(start, end - start)));
    start = end + 1;
  }
  return parts;
}

std::optional<int> elevationOf(std::string_view s) {
  if (!s.empty() && (s.back() == 'm' || s.back() == 'M')) s = trimmed(s.substr(0, s.size() - 1));
  const auto v = decimal(s);
  if (!v || std::nearbyint(*v) < -500 || std::nearbyint(*v) > 9000) return std::nullopt;
  return static_cast<int>(std::nearbyint(*v));
}

std::string positionName(double v, char positive, char negative) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f%c", std::fabs(v), v < 0 ? negative : positive);
  return buf;
}

// A magnitude in degrees as whole degrees, minutes and seconds, rounded to the second.
void roundedDms(double degrees, std::int16_t& d, std::int16_t& m, std::int16_t& s) {
  const long seconds = std::lround(std::fabs(degrees) * 3600.0);
  d = static_cast<std::int16_t>(seconds / 3600);
  m = static_cast<std::int16_t>(seconds / 60 % 60);
  s = static_cast<std::int16_t>(seconds % 60);
}

}  // namespace

bool looksLikeCoordinates(std::string_view text) {
  text = trimmed(text);
  std::string error;
  if (coordinateSite(text, error)) return true;
  if (text.empty() || text.find(',') == std::string_view::npos) return false;
  const char c = text.front();
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

bool mightBeCoordinates(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

std::string positionFault(double latitude, double longitude, double elevation) {
  if (!(std::fabs(latitude) <= 90)) return "the latitude must be from 90 S to 90 N";
  if (!(std::fabs(longitude) <= 180)) return "the longitude must be from 180 W to 180 E";
  if (!(std::nearbyint(elevation) >= -500 && std::nearbyint(elevation) <= 9000))
    return "the elevation must be a number of metres from -500 to 9000";
  return {};
}

SiteRecord siteAtPosition(double latitude, double longitude, int elevation) {
  SiteRecord r;
  r.latLetter = latitude < 0 ? "S" : "N";
  r.lonLetter = longitude < 0 ? "W" : "E";
  r.latDecimal = static_cast<float>(std::fabs(latitude));
  r.lonDecimal = static_cast<float>(std::fabs(longitude));
  roundedDms(latitude, r.latDeg, r.latMin, r.latSec);
  roundedDms(longitude, r.lonDeg, r.lonMin, r.lonSec);
  r.positionAsGiven = true;
  r.elevation = static_cast<std::int16_t>(elevation);
  r.name = positionName(latitude, 'N', 'S') + " " + positionName(longitude, 'E', 'W');
  return r;
}

std::optional<SiteRecord> coordinateSite(std::string_view text, std::string& error) {
  const std::vector<std::string_view> parts = partsOf(text);
  const std::string shown = quotedStart(text);
  if (parts.size() < 2 || parts.size() > 3) {
    error = "'" + shown + "' is not LAT,LON[,ELEVATION]; " + kCoordinateForms;
    return std::nullopt;
  }
  auto first = angle(parts[0]), second = angle(parts[1]);
  if (!first || !second) {
    error = "'" + shown + "': " + kCoordinateForms;
    return std::nullopt;
  }
  // With letters the order is free; without them latitude comes first.
  if (first->axis == 'E' && second->axis != 'E') std::swap(first, second);
  if (first->axis == 'E' || second->axis == 'N') {
    error = "'" + shown + "': one latitude (N/S) and one longitude (E/W) are needed";
    return std::nullopt;
  }
  int elevation = 0;
  if (parts.size() == 3) {
    const auto v = elevationOf(parts[2]);
    if (!v) {
      error = "'" + shown + "': the elevation must be a number of metres from -500 to 9000";
      return std::nullopt;
    }
    elevation = *v;
  }
  if (const std::string fault = positionFault(first->degrees, second->degrees, elevation); !fault.empty()) {
    error = "'" + shown + "': " + fault;
    return std::nullopt;
  }
  return siteAtPosition(first->degrees, second->degrees, elevation);
}

}  // namespace kov
