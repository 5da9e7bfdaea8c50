#include "control/ReadOut.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "astro/StarPosition.h"
#include "astro/TimeScales.h"
#include "display/Panels.h"
#include "control/FinderDialValues.h"
#include "machine/ShiftJis.h"
#include "records/Calendar.h"

namespace kov {

namespace {

std::string isoTime(std::int64_t seconds, bool zulu) {
  const std::int64_t days = floorDiv(seconds, 86400);
  const std::int64_t s = seconds - days * 86400;
  int y = 0, m = 0, d = 0;
  civilFromDays(days, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%s", y, m, d, static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60), zulu ? "Z" : "");
  return buf;
}

// "13:18:53": the panel's hours, minutes and seconds.
std::string clockText(std::int16_t h, std::int16_t m, std::int16_t s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", h, m, s);
  return buf;
}

// "-0:58:22": the panel's degrees, minutes and seconds under one sign.
std::string angleText(std::int16_t d, std::int16_t m, std::int16_t s) {
  const bool negative = d < 0 || m < 0 || s < 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%d:%02d:%02d", negative ? "-" : "", d < 0 ? -d : d, m < 0 ? -m : m, s < 0 ? -s : s);
  return buf;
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

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string csvField(const ReadOutValue& v) {
  const std::string text = valueText(v);
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

ReadOutValue text(std::string name, std::string value) { return {std::move(name), std::move(value), false}; }
ReadOutValue number(std::string name, double value) { return {std::move(name), value, true}; }

}  // namespace

ReadOutRecord readOutAt(Program& p, std::int64_t zoneSeconds, int hundredths) {
  const std::int32_t offset = p.site.utOffsetMinutes;
  const std::int64_t utSeconds = zoneSeconds - std::int64_t{offset} * 60;
  const ZoneTime reading = zoneTimeOf(zoneSeconds, hundredths * 10'000'000, floorDiv(utSeconds, 86400));
  // The daily computation's values, then those of one cycle step: as the screen makes them.
  computeDay(p, reading);
  computeStep(p, reading);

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
      text("zoneTime", isoTime(zoneSeconds, false)),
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

std::string asLines(const ReadOutRecord& record) {
  std::string out;
  for (const ReadOutValue& v : record) out += v.name + ": " + valueText(v) + "\n";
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
  for (std::size_t i = 0; i < record.size(); ++i) out += (i > 0 ? "," : "") + record[i].name;
  return out + "\n";
}

std::string asCsvRow(const ReadOutRecord& record) {
  std::string out;
  for (std::size_t i = 0; i < record.size(); ++i) out += (i > 0 ? "," : "") + csvField(record[i]);
  return out + "\n";
}

ReadOutText runReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options) {
  auto program = std::make_unique<Program>();
  Program& p = *program;
  startUp(p, platform, commandTail, options);
  ReadOutText result;
  for (const std::string& line : p.commandLineMessages) result.messages.push_back(utf8FromSjis(line));
  // Each instant is read with the offset in force then: a zone's summer time starts and
  // ends inside a table, whose steps are steps of UT.
  const std::int32_t siteOffset = p.site.utOffsetMinutes;
  auto recordAt = [&p, siteOffset](std::int64_t ut, int hundredths) {
    p.site.utOffsetMinutes = p.clock.offsetAt(ut, siteOffset);
    return readOutAt(p, ut + std::int64_t{p.site.utOffsetMinutes} * 60, hundredths);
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
    result.values = options.json ? asJson(record) : asLines(record);
    return result;
  }

  const std::int64_t from = p.clock.universalOf(options.table->from, siteOffset);
  const std::int64_t to = p.clock.universalOf(options.table->to, siteOffset);
  const std::int64_t step = std::int64_t{options.table->stepMinutes} * 60;
  std::string& out = result.values;
  for (std::int64_t ut = from; ut <= to; ut += step) {
    const ReadOutRecord record = recordAt(ut, 0);
    if (options.json) {
      out += asJson(record);
    } else {
      if (ut == from) out += csvHeader(record);
      out += asCsvRow(record);
    }
  }
  return result;
}

}  // namespace kov
