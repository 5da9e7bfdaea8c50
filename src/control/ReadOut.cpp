#include "control/ReadOut.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "astro/StarPosition.h"
#include "astro/TimeScales.h"
#include "display/Panels.h"
#include "control/FinderDialValues.h"
#include "control/JsonText.h"
#include "machine/ShiftJis.h"
#include "records/Calendar.h"

namespace kov {

namespace {

// n as exactly `width` decimal digits.
void appendDigits(std::string& out, long n, int width) {
  char buf[24];
  for (int i = width - 1; i >= 0; --i, n /= 10) buf[i] = static_cast<char>('0' + n % 10);
  out.append(buf, static_cast<std::size_t>(width));
}

// n in as few digits as it takes.
void appendNumber(std::string& out, long n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

std::string isoTime(std::int64_t seconds, bool zulu) {
  const std::int64_t days = floorDiv(seconds, 86400);
  const std::int64_t s = seconds - days * 86400;
  int y = 0, m = 0, d = 0;
  civilFromDays(days, y, m, d);
  std::string out;
  out.reserve(20);
  appendDigits(out, y, 4), out += '-', appendDigits(out, m, 2), out += '-', appendDigits(out, d, 2), out += 'T';
  appendDigits(out, s / 3600, 2), out += ':', appendDigits(out, s / 60 % 60, 2), out += ':', appendDigits(out, s % 60, 2);
  if (zulu) out += 'Z';
  return out;
}

}  // namespace

std::string isoZoneTime(std::int64_t zoneSeconds, std::int32_t offsetMinutes) {
  std::string out = isoTime(zoneSeconds, false);
  const std::int32_t size = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  out += offsetMinutes < 0 ? '-' : '+';
  appendDigits(out, size / 60, 2), out += ':', appendDigits(out, size % 60, 2);
  return out;
}

namespace {

// "13:18:53": the panel's hours, minutes and seconds.
std::string clockText(std::int16_t h, std::int16_t m, std::int16_t s) {
  std::string out;
  appendNumber(out, h), out += ':', appendDigits(out, m, 2), out += ':', appendDigits(out, s, 2);
  return out;
}

// "-0:58:22": the panel's degrees, minutes and seconds under one sign.
std::string angleText(std::int16_t d, std::int16_t m, std::int16_t s) {
  auto magnitude = [](std::int16_t v) { return v < 0 ? -long{v} : long{v}; };
  std::string out;
  if (d < 0 || m < 0 || s < 0) out += '-';
  appendNumber(out, magnitude(d)), out += ':', appendDigits(out, magnitude(m), 2), out += ':';
  appendDigits(out, magnitude(s), 2);
  return out;
}

std::string trimmed(std::string s) {
  const std::size_t a = s.find_first_not_of(' ');
  const std::size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The shortest text that reads back as the same single.
std::string numberText(double v) {
  char buf[64];
  const auto single = static_cast<float>(v);
  const auto r = static_cast<double>(single) == v ? std::to_chars(buf, buf + sizeof buf, single)
                                                   : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string valueText(const ReadOutValue& v) {
  if (const auto* s = std::get_if<std::string>(&v.value)) return *s;
  if (const auto* b = std::get_if<bool>(&v.value)) return *b ? "true" : "false";
  return numberText(std::get<double>(v.value));
}

bool needsQuotes(std::string_view text) {
  for (const char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

std::string csvField(const ReadOutValue& v) {
  const std::string text = valueText(v);
  if (!needsQuotes(text)) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

ReadOutValue text(std::string_view name, std::string value) { return {name, std::move(value), false}; }
ReadOutValue number(std::string_view name, double value) { return {name, value, true}; }

}  // namespace

namespace {

ZoneTime readingAt(const Program& p, std::int64_t zoneSeconds, int hundredths) {
  const std::int64_t utSeconds = zoneSeconds - std::int64_t{p.site.utOffsetMinutes} * 60;
  ZoneTime reading = zoneTimeOf(zoneSeconds, hundredths * 10'000'000, floorDiv(utSeconds, 86400));
  reading.utOffsetMinutes = p.site.utOffsetMinutes;
  return reading;
}

ReadOutRecord recordOf(const Program& p, std::int64_t zoneSeconds);

}  // namespace

ReadOutRecord readOutAt(Program& p, std::int64_t zoneSeconds, int hundredths) {
  const ZoneTime reading = readingAt(p, zoneSeconds, hundredths);
  // The daily computation's values, then those of one cycle step: as the screen makes them.
  computeDay(p, reading);
  computeStep(p, reading);
  return recordOf(p, zoneSeconds);
}

ReadOutRecord readOutNext(Program& p, std::int64_t zoneSeconds, int hundredths) {
  const ZoneTime reading = readingAt(p, zoneSeconds, hundredths);
  // No MJD text yet: the first instant of the run.
  if (p.time.mjdText.empty() || isNewUtDay(p, reading)) computeDay(p, reading);
  computeStep(p, reading);
  return recordOf(p, zoneSeconds);
}

namespace {

ReadOutRecord recordOf(const Program& p, std::int64_t zoneSeconds) {
  const std::int32_t offset = p.site.utOffsetMinutes;
  const std::int64_t utSeconds = zoneSeconds - std::int64_t{offset} * 60;
  const TimeState& t = p.time;
  const FinderState& f = p.finder;
  std::string distance = polarDistanceText(f.polarDistanceArcmin);  // "  36.8 '"
  distance.resize(distance.find_last_not_of(" '") + 1);
  ReadOutRecord record = {
      text("site", p.site.utf8Name.empty() ? utf8FromSjis(p.site.name) : p.site.utf8Name),
      number("longitude", p.site.longitude),
      number("latitude", p.site.southern == 1 ? -p.site.latitude : p.site.latitude),
      number("elevation", p.site.elevation),
      number("utOffsetMinutes", offset),
      text("ut", isoTime(utSeconds, true)),
      text("zoneTime", isoZoneTime(zoneSeconds, offset)),
      number("mjd", t.mjd),
      text("sidereal0h", clockText(static_cast<std::int16_t>(t.sidereal0hH), static_cast<std::int16_t>(t.sidereal0hM),
                                   static_cast<std::int16_t>(t.sidereal0hS))),
      text("localSidereal", clockText(t.localSiderealH, t.localSiderealM, t.localSiderealS)),
      text("finderHourAngle", clockText(f.finderHourAngleH, f.finderHourAngleM, f.finderHourAngleS)),
      text("polarDistance", trimmed(distance)),
      text("azimuth", angleText(f.azimuthD, f.azimuthM, f.azimuthS)),
      text("altitude", angleText(f.altitudeD, f.altitudeM, f.altitudeS)),
      {"refraction", p.settings.refraction == 1, false},
      text("star", p.site.southern == 1 ? "sigma Octantis" : "Polaris"),
      text("model", p.options.precise ? "precise" : "1992"),
      number("localSiderealHours", t.localSidereal),
      number("finderHourAngleHours", f.finderHourAngle),
      number("polarDistanceArcmin", f.polarDistanceArcmin),
      number("azimuthDeg", f.azimuth),
      number("altitudeDeg", f.altitude),
  };
  appendDialFields(record, p, zoneSeconds);
  return record;
}

}  // namespace

std::string asLines(const ReadOutRecord& record) {
  std::string out;
  for (const ReadOutValue& v : record) out.append(v.name).append(": ").append(valueText(v)).append("\n");
  return out;
}

std::string asJson(const ReadOutRecord& record) {
  std::string out = "{";
  for (std::size_t i = 0; i < record.size(); ++i) {
    const ReadOutValue& v = record[i];
    if (i > 0) out += ", ";
    out += jsonString(v.name) + ": ";
    out += std::holds_alternative<std::string>(v.value) ? jsonString(valueText(v)) : valueText(v);
  }
  return out + "}\n";
}

std::string csvHeader(const ReadOutRecord& record) {
  std::string out;
  for (std::size_t i = 0; i < record.size(); ++i) out.append(i > 0 ? "," : "").append(record[i].name);
  return out + "\n";
}

std::string asCsvRow(const ReadOutRecord& record) {
  std::string out;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) out += ',';
    out += csvField(record[i]);
  }
  return out + "\n";
}

void writeReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options,
                  const ReadOutOutput& output) {
  auto program = std::make_unique<Program>();
  Program& p = *program;
  startUp(p, platform, commandTail, options);
  for (const std::string& line : p.commandLineMessages) output.message(utf8FromSjis(line));
  // Each instant is read with the offset in force then: a zone's summer time starts and
  // ends inside a table, whose steps are steps of UT.
  const std::int32_t siteOffset = p.site.utOffsetMinutes;
  auto recordAt = [&p, siteOffset](std::int64_t ut, int hundredths) {
    p.site.utOffsetMinutes = p.clock.offsetAt(ut, siteOffset);
    return readOutNext(p, ut + std::int64_t{p.site.utOffsetMinutes} * 60, hundredths);
  };

  if (!options.table) {
    ReadOutRecord record;
    if (options.at) {
      record = recordAt(p.clock.universalOf(*options.at, siteOffset), 0);
    } else {
      const SystemTime now = platform.clock.now();
      p.site.utOffsetMinutes = p.clock.read(now, siteOffset).utOffsetMinutes;
      record = readOutAt(p, p.clock.zoneSeconds(now, siteOffset), now.nanoseconds / 10'000'000);
    }
    output.values(options.json ? asJson(record) : asLines(record));
    return;
  }

  const std::int64_t from = p.clock.universalOf(options.table->from, siteOffset);
  const std::int64_t to = p.clock.universalOf(options.table->to, siteOffset);
  const std::int64_t step = std::int64_t{options.table->stepMinutes} * 60;
  for (std::int64_t ut = from; ut <= to; ut += step) {
    const ReadOutRecord record = recordAt(ut, 0);
    if (options.json) {
      output.values(asJson(record));
    } else {
      if (ut == from) output.values(csvHeader(record));
      output.values(asCsvRow(record));
    }
  }
}

ReadOutText runReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options) {
  ReadOutText result;
  writeReadOut(platform, commandTail, options,
               {[&result](std::string_view text) { result.values += text; },
                [&result](const std::string& line) { result.messages.push_back(line); }});
  return result;
}

}  // namespace kov
