#include "sites/SiteCheck.h"

#include <cmath>

#include "lang/Catalogue.h"
#include "machine/ShiftJis.h"
#include "platform/Files.h"
#include "platform/Zone.h"
#include "sites/QuotedText.h"

namespace kov {

namespace {

constexpr std::size_t kFixedLineBytes = 69;
constexpr std::size_t kNameColumnBytes = 40;
constexpr std::size_t kFieldSlots = 10;

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]digits[.digits] or [+-].digits: a decimal number and nothing else.
bool isDecimal(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  bool digits = false, point = false;
  for (const char c : s) {
    if (isDigit(c)) digits = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  return digits;
}

// A field as a message quotes it; of a long one only its start is converted (a
// character takes at most two bytes of Shift-JIS).
std::string shown(std::string_view field) {
  return quotedStart(utf8FromSjis(field.substr(0, 2 * kQuotedCharacters + 2)), field.size());
}

SiteFault fault(std::string english, const char* screen) { return {std::move(english), screen}; }

std::optional<SiteFault> positionFault(std::string_view field, const char* what, char positive, char negative,
                                       double limit) {
  const char letter = field.empty() ? '\0' : static_cast<char>(field.back() & ~0x20);
  if (letter != positive && letter != negative) {
    if (positive == 'E')
      return fault("the longitude '" + shown(field) + "' has no E or W (a blank inside the name?)",
                   textId("経度に E/W がありません"));
    return fault("the latitude '" + shown(field) + "' has no N or S (a blank inside the name?)",
                 textId("緯度に N/S がありません"));
  }
  const std::string_view number = field.substr(0, field.size() - 1);
  if (!isDecimal(number)) return fault(std::string("the ") + what + " '" + shown(field) + "' is not a number",
                                       textId("数値が読めません"));
  const double v = readNumber(number);
  if (v < 0 || v > limit)
    return fault(std::string("the ") + what + " '" + shown(field) + "' is outside 0 to " +
                     std::to_string(static_cast<int>(limit)) + " degrees",
                 textId("範囲外の値です"));
  return std::nullopt;
}

std::optional<SiteFault> offsetFault(std::string_view field) {
  if (looksLikeZoneName(field)) {
    if (findNamedZone(std::string(field))) return std::nullopt;
    return fault("the zone '" + shown(field) + "' is not in the tz database", textId("未知のタイムゾーンです"));
  }
  double hours = 0;
  const std::size_t colon = field.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view hh = field.substr(0, colon), mm = field.substr(colon + 1);
    if (!isDecimal(hh) || hh.find('.') != std::string_view::npos || mm.size() != 2 || !isDigit(mm[0]) ||
        !isDigit(mm[1]))
      return fault("the UT offset '" + shown(field) + "' is not hours or hh:mm", textId("時差が読めません"));
    const int minutes = (mm[0] - '0') * 10 + (mm[1] - '0');
    if (minutes >= 60) return fault("the UT offset '" + shown(field) + "' has 60 minutes or more", textId("時差の分が 60 以上です"));
    hours = std::fabs(readNumber(hh)) + minutes / 60.0;
    if (hh.find('-') != std::string_view::npos) hours = -hours;
  } else {
    if (!isDecimal(field)) return fault("the UT offset '" + shown(field) + "' is not hours or hh:mm", textId("時差が読めません"));
    hours = readNumber(field);
  }
  if (hours < -12 || hours > 14)
    return fault("the UT offset '" + shown(field) + "' is outside -12 to +14 hours", textId("時差が -12～+14 時間の外です"));
  return std::nullopt;
}

// A line that ends before its UT offset: the missing fields are not taken as zero.
SiteFault tooFewFields(std::size_t count) {
  static constexpr const char* kFields[] = {"", "name", "longitude", "latitude", "elevation"};
  if (count == 0) return fault("the line holds no fields", textId("項目が足りません"));
  std::string missing;
  for (std::size_t i = count + 1; i <= 5; ++i)
    missing += std::string(missing.empty() ? "" : i == 5 ? " and " : ", ") + (i == 5 ? "UT offset" : kFields[i]);
  return fault("the line ends after the " + std::string(kFields[count]) + ": the " + missing + (count == 4 ? " is" : " are") +
                   " missing (name,longitude,latitude,elevation,UT offset)",
               textId("項目が足りません"));
}

}  // namespace

SiteLineFields splitSiteLine(std::string_view line) {
  SiteLineFields f;
  std::size_t number = 1, i = 0;
  if (line.size() == kFixedLineBytes) {
    f.field[1] = line.substr(0, kNameColumnBytes);
    f.count = 1;
    number = 2;
    i = kNameColumnBytes;
    while (i < line.size() && isSeparator(line[i])) ++i;
  }
  while (i < line.size()) {
    std::size_t end = i;
    while (end < line.size() && !isSeparator(line[end])) ++end;
    f.field[number] = line.substr(i, end - i);
    f.count = number;
    i = end;
    while (i < line.size() && isSeparator(line[i])) ++i;
    if (i == line.size() || ++number > kFieldSlots) break;
  }
  return f;
}

std::optional<SiteFault> lineFormFault(std::string_view line) {
  const SiteLineFields f = splitSiteLine(line);
  // The ten items of a list-form site in a file read in the line form: the loader keeps
  // the original's reading of such a line, whatever it gives.
  if (f.count >= 10) return std::nullopt;
  if (f.count > 5)
    return fault("more fields than name, longitude, latitude, elevation and UT offset (a blank inside the name?)",
                 textId("項目が多すぎます (名前に空白?)"));
  if (f.count < 3) return tooFewFields(f.count);
  if (auto e = positionFault(f.field[2], "longitude", 'E', 'W', 180)) return e;
  if (auto e = positionFault(f.field[3], "latitude", 'N', 'S', 90)) return e;
  if (f.count < 5) return tooFewFields(f.count);
  if (!isDecimal(f.field[4])) return fault("the elevation '" + shown(f.field[4]) + "' is not a number", textId("標高が読めません"));
  const double m = readNumber(f.field[4]);
  if (m < -500 || m > 9000)
    return fault("the elevation '" + shown(f.field[4]) + "' is outside -500 to 9000 m", textId("標高が範囲外です"));
  return offsetFault(f.field[5]);
}

std::optional<SiteFault> listFormFault(const SiteRecord& r) {
  const auto letter = [](const std::string& s) { return s.size() == 1 ? static_cast<char>(s[0] & ~0x20) : '\0'; };
  if (letter(r.lonLetter) != 'E' && letter(r.lonLetter) != 'W')
    return fault("the longitude has no E or W ('" + shown(r.lonLetter) + "')", textId("経度に E/W がありません"));
  if (letter(r.latLetter) != 'N' && letter(r.latLetter) != 'S')
    return fault("the latitude has no N or S ('" + shown(r.latLetter) + "')", textId("緯度に N/S がありません"));
  const bool angles = r.lonDeg >= 0 && r.lonDeg <= 180 && r.latDeg >= 0 && r.latDeg <= 90 && r.lonMin >= 0 &&
                      r.lonMin < 60 && r.lonSec >= 0 && r.lonSec < 60 && r.latMin >= 0 && r.latMin < 60 &&
                      r.latSec >= 0 && r.latSec < 60 && r.lonDecimal <= 180.0f && r.latDecimal <= 90.0f;
  if (!angles) return fault("a degree, minute or second is out of range", textId("範囲外の値です"));
  if (r.elevation < -500 || r.elevation > 9000) return fault("the elevation is outside -500 to 9000 m", textId("標高が範囲外です"));
  return std::nullopt;
}

}  // namespace kov
