// An independent recomputation of every value on the two panels, from the formulas of
// the time scales, the star position and the refraction look-up, written out again here
// step by step and formatted through a template writer of its own. The whole program is
// run on the scripted platform for each case and its screen is compared digit for digit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/Keyboard.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

// --- the template writer ----------------------------------------------------------

// Cells a UTF-8 text takes: ASCII and half-width katakana one, everything else two.
int cellsOf(const std::string& s) {
  int cells = 0;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::uint32_t cp = 0;
    if (len == 1) {
      cp = c;
    } else {
      cp = c & (0x7F >> len);
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    cells += (cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F)) ? 1 : 2;
    i += len;
  }
  return cells;
}

struct Item {
  enum Kind { Integer, Single, Text } kind;
  long integer = 0;
  float single = 0;
  std::string text;
};
Item I(long v) { return {Item::Integer, v, 0, {}}; }
Item F(float v) { return {Item::Single, 0, v, {}}; }
Item T(std::string v) { return {Item::Text, 0, 0, std::move(v)}; }

// A single rounded to `decimals` places from its seven-significant-digit decimal form,
// halves away from zero: the digits of |v| times 10^decimals, as a whole number.
long long scaledDigits(float v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(v)));
  long long digits = buf[0] - '0';
  for (int k = 2; k <= 7; ++k) digits = digits * 10 + (buf[k] - '0');
  const int exponent = std::atoi(buf + 9);
  int shift = exponent - 6 + decimals;  // value * 10^decimals = digits * 10^shift
  if (shift >= 0) {
    while (shift-- > 0) digits *= 10;
    return digits;
  }
  long long divisor = 1;
  while (shift++ < 0 && divisor < 100000000000LL) divisor *= 10;
  return (digits + divisor / 2) / divisor;
}

std::string numberText(const Item& item, int decimals) {
  bool negative = false;
  std::string body;
  if (item.kind == Item::Integer) {
    negative = item.integer < 0;
    body = std::to_string(std::labs(item.integer));
    if (decimals > 0) body += "." + std::string(static_cast<std::size_t>(decimals), '0');
  } else {
    const long long n = scaledDigits(item.single, decimals);
    negative = item.single < 0 && n != 0;
    long long p = 1;
    for (int k = 0; k < decimals; ++k) p *= 10;
    body = std::to_string(n / p);
    if (decimals > 0) {
      std::string frac = std::to_string(n % p);
      body += "." + std::string(static_cast<std::size_t>(decimals) - frac.size(), '0') + frac;
    }
  }
  return negative ? "-" + body : body;
}

// A numeric template: runs of '#' (with one '.') are fields, '!' takes the first
// character of a text, everything else stands as it is.
std::string formatted(const std::string& tmpl, const std::vector<Item>& items) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < tmpl.size();) {
    if (tmpl[i] == '!') {
      const std::string& t = items.at(next++).text;
      out += t.empty() ? std::string(" ") : t.substr(0, 1);
      ++i;
    } else if (tmpl[i] == '#') {
      std::size_t j = i;
      int decimals = -1;
      while (j < tmpl.size() && (tmpl[j] == '#' || (tmpl[j] == '.' && decimals < 0))) {
        if (tmpl[j] == '.') decimals = 0;
        else if (decimals >= 0) ++decimals;
        ++j;
      }
      const int width = static_cast<int>(j - i);
      const std::string number = numberText(items.at(next++), decimals < 0 ? 0 : decimals);
      if (static_cast<int>(number.size()) > width) out += "%" + number;
      else out += std::string(static_cast<std::size_t>(width) - number.size(), ' ') + number;
      i = j;
    } else {
      out += tmpl[i++];
    }
  }
  return out;
}

const std::string kClock = "## : ## : ##";
const std::string kHour = "## h ## m ## s";
const std::string kAngle = "  ### ﾟ ## ' ## \"";
const std::string kSiteAngle = " ! ###ﾟ ##' ##\"";
const std::string kElevation = "     #### m";
const std::string kDistance = "  ##.# '";
const std::string kDate = "#### / ## / ##";

std::string fullWidth(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ') out += "\u3000";
    else if (c == '+') out += "＋";
    else if (c == '-') out += "－";
    else if (c >= '0' && c <= '9') out += std::string("\xEF\xBC") + static_cast<char>(0x90 + (c - '0'));
    else out += c;
  }
  return out;
}

// --- the computation --------------------------------------------------------------

constexpr float kDegToRad = 0.017453292f;

struct Split {
  int a, b, c;
};
Split split(float x) {
  const float whole = std::trunc(x);
  const float minutes = std::trunc((x - whole) * 60.0f);
  const float seconds = std::trunc((x - whole - minutes / 60.0f) * 3600.0f);
  return {static_cast<int>(whole), static_cast<int>(minutes), static_cast<int>(seconds)};
}
float reduce(float x, float n) { return x - n * std::floor(x / n); }
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct Site {
  std::string name;
  char lonLetter, latLetter;
  Split lon, lat;
  int elevation, utOffset;
};

// One free line-form line, comma separated, as the site file reader takes it.
Site parseLine(const std::string& line) {
  std::vector<std::string> f;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  f.push_back(cur);
  Site s;
  s.name = f[0];
  s.lonLetter = f[1].back();
  s.latLetter = f[2].back();
  s.lon = split(std::strtof(f[1].substr(0, f[1].size() - 1).c_str(), nullptr));
  s.lat = split(std::strtof(f[2].substr(0, f[2].size() - 1).c_str(), nullptr));
  s.elevation = static_cast<int>(std::nearbyint(std::strtod(f[3].c_str(), nullptr)));
  s.utOffset = static_cast<int>(std::nearbyint(std::strtod(f[4].c_str(), nullptr)));
  return s;
}

struct Refraction {
  int key;
  float arcmin;
};
const std::vector<Refraction> kRefractionTable = {{0, 33.8f}, {10, 5.3f}, {20, 2.6f},
                                                  {30, 1.7f}, {40, 1.2f}, {90, 0.0f}};
const char* const kRefractionFile = "0,33.8\r\n10,5.3\r\n20,2.6\r\n30,1.7\r\n40,1.2\r\n90,0.0\r\n";

float poleRefraction(float latitude) {
  int prevKey = 0;
  float prevValue = 0, result = 0;
  for (const Refraction& r : kRefractionTable) {
    if (static_cast<float>(r.key) >= latitude && static_cast<float>(prevKey) <= latitude) result = prevValue;
    prevKey = r.key;
    prevValue = r.arcmin;
  }
  return result;
}

struct When {
  int year, month, day, hour, minute, second, hundredths;
};

struct Expected {
  std::string name, lonText, latText, elevationText, lonWord, latWord, lonAngle, latAngle;
  std::string mjdText, sidereal0h, distance, date, clock, utOffsetText;
  Split localSidereal, finderHourAngle, azimuth, altitude;
};

Expected compute(const Site& s, const When& w, bool fixedJst, bool refraction) {
  Expected e;
  // The site as the computations use it.
  const bool west = s.lonLetter == 'W' || s.lonLetter == 'w';
  const bool southern = s.latLetter == 'S' || s.latLetter == 's';
  float longitude = static_cast<float>(s.lon.a) + static_cast<float>(s.lon.b) / 60.0f +
                    static_cast<float>(s.lon.c) / 3600.0f;
  if (west) longitude *= -1.0f;
  const float latitude = static_cast<float>(s.lat.a) + static_cast<float>(s.lat.b) / 60.0f +
                         static_cast<float>(s.lat.c) / 3600.0f;
  const int utOffset = fixedJst ? 9 : s.utOffset;
  const float R = refraction ? poleRefraction(latitude) : 0.0f;

  // The day: MJD of the clock date, moved to the UT date.
  float yearSum = 48621;
  for (int y = 1992; y < w.year; ++y) yearSum += leap(y) ? 366.0f : 365.0f;
  const int monthLengths[13] = {0, 31, leap(w.year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  float monthSum = 0;
  for (int m = 0; m < w.month; ++m) monthSum += static_cast<float>(monthLengths[m]);
  float mjd = yearSum + monthSum + static_cast<float>(w.day);
  if (utOffset < 0 && w.hour + std::abs(utOffset) >= 24) mjd += 1;
  else if (utOffset > 0 && utOffset > w.hour) mjd -= 1;
  e.mjdText = " " + std::to_string(static_cast<long>(mjd));

  const float x = static_cast<float>(static_cast<double>(mjd + -40000.0f) * 0.06570982167 + 40.11030556);
  const float sidereal0h = reduce(x, 24.0f);
  const float sidereal0hDeg = sidereal0h * 15.0f;
  const Split s0 = split(sidereal0h);

  // The star of the day.
  const float ra0 = southern ? 317.19193f : 35.683334f;
  const float dec0 = southern ? -88.95658f : 89.22611f;
  const float epoch = southern ? 51543.0f : 48438.0f;
  const float annualRa = std::sin(ra0 * kDegToRad) * std::tan(dec0 * kDegToRad) * 1.336f + 3.073f;
  const float annualDec = std::cos(ra0 * kDegToRad) * 20.04f;
  const float raOfDate = (mjd - epoch) * annualRa * 15.0f / 1314900.0f + ra0;
  const float decOfDate = (mjd - epoch) * annualDec / 1314900.0f + dec0;
  const float p = (90.0f - std::fabs(decOfDate)) * 60.0f;

  // The moment.
  const float t = static_cast<float>(w.hour * 3600 + w.minute * 60 + w.second) +
                  static_cast<float>(w.hundredths) / 100.0f;
  const float utHours = reduce(t / 3600.0f + 24.0f - static_cast<float>(utOffset), 24.0f);
  const float lstRaw = static_cast<float>(static_cast<double>(longitude) + static_cast<double>(sidereal0hDeg) +
                                          static_cast<double>(utHours) * 15.04106863875 + 360.0);
  const float lstDeg = reduce(lstRaw, 360.0f);
  const float lst = reduce(lstDeg / 15.0f + 24.0f, 24.0f);

  // The star in the finder.
  const float h = lstDeg - raOfDate;
  const float finderAngle = southern ? reduce(270.0f - h, 360.0f) : reduce(180.0f - raOfDate + lstDeg + 90.0f, 360.0f);
  const float finderHourAngle = reduce((lstDeg - raOfDate + 270.0f) / 15.0f + 18.0f, 24.0f);
  const float azimuth = southern ? reduce(180.0f + (p / 60.0f) * std::sin(h * kDegToRad), 360.0f)
                                 : reduce(std::cos((finderAngle + 180.0f) * kDegToRad) * p / 60.0f + 720.0f, 360.0f);
  const float c = southern ? std::sin(reduce(h + 90.0f, 360.0f) * kDegToRad)
                           : std::sin((finderAngle + 180.0f) * kDegToRad);
  const float altitude = (c * p + R) / 60.0f + latitude;

  e.localSidereal = split(lst);
  e.finderHourAngle = split(finderHourAngle);
  e.azimuth = split(azimuth);
  e.altitude = split(altitude);

  // The texts of the panels.
  e.name = s.name;
  e.lonText = formatted(kSiteAngle, {T(std::string(1, s.lonLetter)), I(s.lon.a), I(s.lon.b), I(s.lon.c)});
  e.latText = formatted(kSiteAngle, {T(std::string(1, s.latLetter)), I(s.lat.a), I(s.lat.b), I(s.lat.c)});
  e.elevationText = formatted(kElevation, {I(s.elevation)});
  e.lonAngle = formatted(kAngle, {I(s.lon.a), I(s.lon.b), I(s.lon.c)});
  e.latAngle = formatted(kAngle, {I(s.lat.a), I(s.lat.b), I(s.lat.c)});
  e.lonWord = west ? "西経" : "東経";
  e.latWord = southern ? "南緯" : "北緯";
  e.sidereal0h = formatted(kClock, {I(s0.a), I(s0.b), I(s0.c)});
  e.distance = formatted(kDistance, {F(p)});
  e.date = formatted(kDate, {F(static_cast<float>(w.year)), F(static_cast<float>(w.month)), F(static_cast<float>(w.day))});
  e.clock = formatted(kClock, {I(w.hour), I(w.minute), I(w.second)});
  e.utOffsetText = utOffset > 0 ? fullWidth("+" + std::to_string(utOffset))
                                : fullWidth((utOffset < 0 ? "" : " ") + std::to_string(utOffset));
  return e;
}

// --- the writer checks itself on the examples of the templates --------------------

TEST(CrossCheck, TemplateWriterGivesTheDocumentedForms) {
  struct {
    std::string tmpl;
    std::vector<Item> items;
    std::string out;
  } cases[] = {
      {kClock, {I(9), I(5), I(3)}, " 9 :  5 :  3"},
      {kHour, {I(6), I(41), I(7)}, " 6 h 41 m  7 s"},
      {kAngle, {I(140), I(15), I(29)}, "  140 ﾟ 15 ' 29 \""},
      {kSiteAngle, {T("E"), I(140), I(15), I(29)}, " E 140ﾟ 15' 29\""},
      {kDistance, {F(42.46f)}, "  42.5 '"},
      {kDistance, {F(7.96f)}, "   8.0 '"},
      {kDistance, {F(100.04f)}, "  %100.0 '"},
      {kDistance, {F(44.25f)}, "  44.3 '"},  // a half goes away from zero
      {kDate, {F(1992), F(9), F(21)}, "1992 /  9 / 21"},
      {"###", {I(-5)}, " -5"},
      {"##", {I(-12)}, "%-12"},
      {"##", {I(0)}, " 0"},
      {kAngle, {I(0), I(-30), I(-5)}, "    0 ﾟ %-30 ' -5 \""},  // the sign needs a third place
  };
  for (const auto& c : cases) EXPECT_EQ(formatted(c.tmpl, c.items), c.out) << c.tmpl;
  EXPECT_EQ(fullWidth("+9"), "＋９");
  EXPECT_EQ(fullWidth("-5"), "－５");
  EXPECT_EQ(fullWidth(" 0"), "\u3000０");
}

// The computation itself reproduces the worked figures of the time scales and the star.
TEST(CrossCheck, ComputationGivesTheWorkedFigures) {
  const Site greenwich = parseLine("G,0.0E,51.5N,0,+00.00");
  const Site south = parseLine("S,0.0E,30.0S,0,+00.00");
  const Expected y1992 = compute(greenwich, {1992, 1, 1, 0, 0, 0, 0}, false, false);
  EXPECT_EQ(y1992.mjdText, " 48622");
  EXPECT_EQ(y1992.sidereal0h, " 6 : 39 : 37");
  const Expected y2000 = compute(greenwich, {2000, 1, 1, 0, 0, 0, 0}, false, false);
  EXPECT_EQ(y2000.mjdText, " 51544");
  EXPECT_EQ(y2000.sidereal0h, " 6 : 39 : 52");
  EXPECT_EQ(y2000.distance, "  44.1 '");
  EXPECT_EQ(compute(south, {2000, 1, 1, 0, 0, 0, 0}, false, false).distance, "  62.6 '");
  EXPECT_EQ(compute(greenwich, {2000, 3, 1, 0, 0, 0, 0}, false, false).mjdText, " 51604");
  EXPECT_EQ(compute(greenwich, {2017, 12, 31, 0, 0, 0, 0}, false, false).mjdText, " 58118");
  // UT offset 9 before and after the UT-midnight hour; -5 the other way round.
  const Site tokyo = parseLine("T,139.7E,35.68N,40,+09.00");
  const Site lima = parseLine("L,77.03W,12.05S,150,-05.00");
  EXPECT_EQ(compute(tokyo, {2016, 12, 31, 8, 59, 0, 0}, false, false).mjdText, " 57752");
  EXPECT_EQ(compute(tokyo, {2016, 12, 31, 9, 0, 0, 0}, false, false).mjdText, " 57753");
  EXPECT_EQ(compute(lima, {2016, 12, 31, 18, 59, 0, 0}, false, false).mjdText, " 57753");
  EXPECT_EQ(compute(lima, {2016, 12, 31, 19, 0, 0, 0}, false, false).mjdText, " 57754");
  EXPECT_EQ(tokyo.lon.a * 10000 + tokyo.lon.b * 100 + tokyo.lon.c, 1394159);  // 139.7 lies just below
  EXPECT_FLOAT_EQ(poleRefraction(35.68f), 1.7f);
  EXPECT_FLOAT_EQ(poleRefraction(40.0f), 1.2f);
  EXPECT_FLOAT_EQ(poleRefraction(90.0f), 1.2f);
}

// --- the program against the computation -------------------------------------------

struct SiteCase {
  const char* line;  // one free line-form line; nullptr for the built-in default site
};
const SiteCase kSites[] = {
    {"Tokyo,139.7E,35.68N,40,+09.00"},
    {"Greenwich,0.0015W,51.4769N,46,+00.00"},
    {"Lima,77.03W,12.05S,150,-05.00"},
    {"Sydney,151.21E,33.87S,50,+10.00"},
    {"Quito,78.5W,0.2S,2850,-05.00"},  // the star below the horizon at times
    {nullptr},
};
const char* const kDefaultSiteLine = "福島の裏磐梯の浄土平の東端です,140.258E,37.720N,1580,+09.00";

const When kWhens[] = {
    {2026, 3, 20, 4, 12, 33, 45}, {2026, 6, 21, 23, 59, 59, 99}, {2026, 12, 20, 22, 0, 0, 0},
    {1992, 1, 1, 0, 0, 0, 0},     {2000, 1, 1, 12, 0, 0, 0},     {2016, 12, 31, 8, 59, 59, 0},
    {2030, 7, 15, 19, 0, 0, 0},   {2026, 1, 1, 8, 30, 0, 0},
};

// Runs where the program is known to disagree, by site line, clock date and hour and
// options: the comparison still prints their differences, but they do not fail the test.
// None at present.
struct KnownMismatch {
  const char* site;
  int year, month, day, hour;
  const char* options;
};
const std::vector<KnownMismatch> kExpectMismatch = {};

bool expectMismatch(const char* site, const When& w, const std::string& options) {
  for (const KnownMismatch& k : kExpectMismatch)
    if (site && std::string(k.site) == site && k.year == w.year && k.month == w.month && k.day == w.day &&
        k.hour == w.hour && options == k.options)
      return true;
  return false;
}

std::string splitText(const std::string& tmpl, const Split& s) { return formatted(tmpl, {I(s.a), I(s.b), I(s.c)}); }

// An angle on the panels: the degrees with the one sign of the angle, right-aligned in
// three places after two blanks, then minutes and seconds without a sign.
std::string angleText(const Split& s) {
  const bool negative = s.a < 0 || s.b < 0 || s.c < 0;
  auto field = [](std::string digits, std::size_t width) {
    return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
  };
  return "  " + field((negative ? "-" : "") + std::to_string(std::abs(s.a)), 3) + " ﾟ " +
         field(std::to_string(std::abs(s.b)), 2) + " ' " + field(std::to_string(std::abs(s.c)), 2) + " \"";
}

TEST(CrossCheck, PanelsShowTheIndependentlyComputedValues) {
  int runs = 0, mismatching = 0;
  for (const SiteCase& sc : kSites) {
    for (const When& w : kWhens) {
      for (int flags = 0; flags < 8; ++flags) {
        const bool numbersOnly = flags & 1, fixedJst = flags & 2, refraction = flags & 4;
        std::string options;
        if (numbersOnly) options += "-n ";
        if (fixedJst) options += "-t ";
        if (refraction) options += "-r ";
        if (!options.empty()) options.pop_back();

        const Site site = parseLine(sc.line ? sc.line : kDefaultSiteLine);
        const Expected e = compute(site, w, fixedJst, refraction);

        ScriptedPlatform sp;
        // The instant at which the site's zone time (UT + 9 h under -t) reads w.
        sp.clock.setZone((fixedJst ? 9 : site.utOffset) * 60, w.year, w.month, w.day, w.hour, w.minute, w.second,
                         w.hundredths);
        sp.frontEnd.secondsPerRefresh = 0;
        if (sc.line) {
          sp.files.add("japan.obs", std::string(sc.line) + "\r\n");
          sp.frontEnd.onRefresh = [](Console& console, long n) {
            if (n == 1) tapKey(console, scan::ret);
          };
        }
        if (refraction) sp.files.add("taikisa.dat", kRefractionFile);
        // A few steps: the clock stands still, so every step shows the same values, also
        // when the first step repeats the daily computation in the UT-midnight hour.
        sp.frontEnd.refreshLimit = 6;
        const int status = runScripted(sp, options);
        ++runs;

        char label[160];
        std::snprintf(label, sizeof label, "%s %04d-%02d-%02d %02d:%02d:%02d.%02d [%s]", site.name.c_str(), w.year,
                      w.month, w.day, w.hour, w.minute, w.second, w.hundredths, options.c_str());
        struct Field {
          const char* what;
          int row, col;
          std::string expected;
        };
        std::vector<Field> fields;
        if (numbersOnly) {
          fields = {
              {"site name", 2, 25, e.name},
              {"longitude", 6, 15, e.lonText},
              {"latitude", 8, 15, e.latText},
              {"elevation", 10, 15, e.elevationText},
              {"MJD", 16, 20, e.mjdText},
              {"sidereal time 0h UT", 19, 15, e.sidereal0h},
              {"polar distance", 15, 60, e.distance},
              {"date", 6, 56, e.date},
              {"clock", 8, 58, e.clock},
              {"local sidereal time", 10, 58, splitText(kClock, e.localSidereal)},
              {"finder hour angle", 13, 58, splitText(kClock, e.finderHourAngle)},
              {"azimuth", 17, 55, angleText(e.azimuth)},
              {"altitude", 19, 55, angleText(e.altitude)},
              {"date label", 6, 40, fixedJst ? "日付 ( JST )" : "日付 ( 現地 )"},
          };
          if (!fixedJst) fields.push_back({"UT offset", 12, 22, e.utOffsetText});
          if (refraction) fields.push_back({"refraction notice", 20, 40, "(大気差補正)"});
        } else {
          fields = {
              {"site name", 1, 47, e.name},
              {"longitude word", 2, 52, e.lonWord},
              {"longitude", 2, 56, e.lonAngle},
              {"latitude word", 3, 52, e.latWord},
              {"latitude", 3, 56, e.latAngle},
              {"MJD", 6, 58, e.mjdText},
              {"polar distance", 19, 60, e.distance},
              {"local sidereal time", 9, 58, splitText(kHour, e.localSidereal)},
              {"finder hour angle", 23, 58, splitText(kClock, e.finderHourAngle)},
              {"azimuth", 12, 55, angleText(e.azimuth)},
              {"altitude", 15, 55, angleText(e.altitude)},
          };
          if (refraction) fields.push_back({"refraction notice", 25, 1, "大気差補正"});
        }

        std::string differences;
        if (status != -1) differences += "  the run ended with status " + std::to_string(status) + "\n";
        for (const Field& f : fields) {
          const std::string shown = textAt(sp.console, f.row, f.col, cellsOf(f.expected));
          if (shown != f.expected)
            differences += std::string("  ") + f.what + ": expected [" + f.expected + "] shown [" + shown + "]\n";
        }
        const bool known = expectMismatch(sc.line, w, options);
        if (!differences.empty()) ++mismatching;
        if (known) {
          EXPECT_FALSE(differences.empty()) << label << ": listed as a mismatch but now agrees";
          if (!differences.empty()) std::printf("known mismatch %s\n%s", label, differences.c_str());
        } else {
          EXPECT_TRUE(differences.empty()) << label << "\n" << differences;
        }
      }
    }
  }
  std::printf("%d runs compared, %d with differences\n", runs, mismatching);
}

}  // namespace
}  // namespace kov::test
