#include "control/ReadOut.h"

#include <bit>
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

// The texts of a field are made in a few bytes on the stack, then appended at once.
class ShortText {
 public:
  // n as exactly `width` decimal digits.
  ShortText& digits(long n, int width) {
    for (int i = width - 1; i >= 0; --i, n /= 10) end_[i] = static_cast<char>('0' + n % 10);
    end_ += width;
    return *this;
  }
  // n in as few digits as it takes.
  ShortText& number(long n) {
    end_ = std::to_chars(end_, buf_ + sizeof buf_, n).ptr;
    return *this;
  }
  ShortText& put(char c) {
    *end_++ = c;
    return *this;
  }
  void appendTo(std::string& out) const { out.append(buf_, static_cast<std::size_t>(end_ - buf_)); }

 private:
  char buf_[48];
  char* end_ = buf_;
};

// "2026-03-29T15:36:19", then "Z" (UT) or the zone's offset ("+01:00").
enum class IsoZone { ut, offset };

void isoTime(std::string& out, std::int64_t seconds, IsoZone zone, std::int32_t offsetMinutes = 0) {
  const std::int64_t days = floorDiv(seconds, 86400);
  const std::int64_t s = seconds - days * 86400;
  int y = 0, m = 0, d = 0;
  civilFromDays(days, y, m, d);
  ShortText t;
  t.digits(y, 4).put('-').digits(m, 2).put('-').digits(d, 2).put('T');
  t.digits(s / 3600, 2).put(':').digits(s / 60 % 60, 2).put(':').digits(s % 60, 2);
  if (zone == IsoZone::ut) t.put('Z');
  if (zone == IsoZone::offset) {
    const std::int32_t size = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    t.put(offsetMinutes < 0 ? '-' : '+').digits(size / 60, 2).put(':').digits(size % 60, 2);
  }
  t.appendTo(out);
}

}  // namespace

std::string isoZoneTime(std::int64_t zoneSeconds, std::int32_t offsetMinutes) {
  std::string out;
  isoTime(out, zoneSeconds, IsoZone::offset, offsetMinutes);
  return out;
}

namespace {

// "13:18:53": the panel's hours, minutes and seconds.
void clockText(std::string& out, std::int16_t h, std::int16_t m, std::int16_t s) {
  ShortText().number(h).put(':').digits(m, 2).put(':').digits(s, 2).appendTo(out);
}

// "-0:58:22": the panel's degrees, minutes and seconds under one sign.
void angleText(std::string& out, std::int16_t d, std::int16_t m, std::int16_t s) {
  auto magnitude = [](std::int16_t v) { return v < 0 ? -long{v} : long{v}; };
  ShortText t;
  if (d < 0 || m < 0 || s < 0) t.put('-');
  t.number(magnitude(d)).put(':').digits(magnitude(m), 2).put(':').digits(magnitude(s), 2).appendTo(out);
}

// "  36.8 '" as "36.8".
void polarDistance(std::string& out, float arcmin) {
  const std::string text = polarDistanceText(arcmin);
  const std::size_t a = text.find_first_not_of(' ');
  const std::size_t b = text.find_last_not_of(" '");
  if (a != std::string::npos && b != std::string::npos && b >= a) out.append(text, a, b - a + 1);
}

// Fills a record field by field, in the values the last record of the run left: the
// strings keep their room from row to row.
class RecordFiller {
 public:
  explicit RecordFiller(ReadOutRecord& record) : record_(record) {}
  // The field's string, emptied, to write the text into.
  std::string& text(std::string_view name) {
    ReadOutValue& v = next(name, false);
    if (!std::holds_alternative<std::string>(v.value)) v.value = std::string();
    std::string& out = std::get<std::string>(v.value);
    out.clear();
    return out;
  }
  void number(std::string_view name, double value) { next(name, true).value = value; }
  void flag(std::string_view name, bool value) { next(name, false).value = value; }
  // The fields after the last one filled go (those of the last row that others appended).
  void finish() { record_.resize(filled_); }

 private:
  ReadOutValue& next(std::string_view name, bool isNumber) {
    if (filled_ == record_.size()) record_.emplace_back();
    ReadOutValue& v = record_[filled_++];
    v.name = name;
    v.number = isNumber;
    return v;
  }
  ReadOutRecord& record_;
  std::size_t filled_ = 0;
};

// The shortest text that reads back as the same single (a double that is no single: the
// shortest that reads back as that double), written at `at` (room for 32); its end.
char* numberText(char* at, double v) {
  const auto single = static_cast<float>(v);
  return static_cast<double>(single) == v ? std::to_chars(at, at + 32, single).ptr : std::to_chars(at, at + 32, v).ptr;
}

void appendNumberText(std::string& out, double v) {
  char buf[32];
  out.append(buf, numberText(buf, v));
}

// Field `field`'s text; its number's through `numbers` where there are any.
void appendValueText(std::string& out, const ReadOutValue& v, std::size_t field = 0, NumberTexts* numbers = nullptr) {
  if (const auto* s = std::get_if<std::string>(&v.value)) {
    out += *s;
  } else if (const auto* b = std::get_if<bool>(&v.value)) {
    out += *b ? "true" : "false";
  } else if (numbers) {
    numbers->append(out, field, std::get<double>(v.value));
  } else {
    appendNumberText(out, std::get<double>(v.value));
  }
}

bool needsQuotes(std::string_view text) {
  for (const char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

void appendCsvField(std::string& out, const ReadOutValue& v, std::size_t field, NumberTexts* numbers) {
  const auto* s = std::get_if<std::string>(&v.value);
  if (!s || !needsQuotes(*s)) return appendValueText(out, v, field, numbers);
  out += '"';
  for (const char c : *s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

namespace {

ZoneTime readingAt(const Program& p, std::int64_t zoneSeconds, int hundredths) {
  const std::int64_t utSeconds = zoneSeconds - std::int64_t{p.site.utOffsetMinutes} * 60;
  ZoneTime reading = zoneTimeOf(zoneSeconds, hundredths * 10'000'000, floorDiv(utSeconds, 86400));
  reading.utOffsetMinutes = p.site.utOffsetMinutes;
  return reading;
}

// The site's name in UTF-8: made once a run, since the site does not change within one.
std::string siteNameOf(const Program& p) { return p.site.utf8Name.empty() ? utf8FromSjis(p.site.name) : p.site.utf8Name; }

void fillRecord(ReadOutRecord& record, const Program& p, std::int64_t zoneSeconds, const std::string& siteName);

// The next instant of a run into `record`: the daily computation runs only when the UT
// date differs from that of the last one, as on the screen.
void nextInto(ReadOutRecord& record, Program& p, std::int64_t zoneSeconds, int hundredths,
              const std::string& siteName) {
  const ZoneTime reading = readingAt(p, zoneSeconds, hundredths);
  // No MJD text yet: the first instant of the run.
  if (p.time.mjdText.empty() || isNewUtDay(p, reading)) computeDay(p, reading);
  computeStep(p, reading);
  fillRecord(record, p, zoneSeconds, siteName);
}

}  // namespace

ReadOutRecord readOutAt(Program& p, std::int64_t zoneSeconds, int hundredths) {
  const ZoneTime reading = readingAt(p, zoneSeconds, hundredths);
  // The daily computation's values, then those of one cycle step: as the screen makes them.
  computeDay(p, reading);
  computeStep(p, reading);
  ReadOutRecord record;
  fillRecord(record, p, zoneSeconds, siteNameOf(p));
  return record;
}

ReadOutRecord readOutNext(Program& p, std::int64_t zoneSeconds, int hundredths) {
  ReadOutRecord record;
  nextInto(record, p, zoneSeconds, hundredths, siteNameOf(p));
  return record;
}

namespace {

void fillRecord(ReadOutRecord& record, const Program& p, std::int64_t zoneSeconds, const std::string& siteName) {
  const std::int32_t offset = p.site.utOffsetMinutes;
  const std::int64_t utSeconds = zoneSeconds - std::int64_t{offset} * 60;
  const TimeState& t = p.time;
  const FinderState& f = p.finder;
  RecordFiller r(record);
  r.text("site") = siteName;
  r.number("longitude", p.site.longitude);
  r.number("latitude", p.site.southern == 1 ? -p.site.latitude : p.site.latitude);
  r.number("elevation", p.site.elevation);
  r.number("utOffsetMinutes", offset);
  isoTime(r.text("ut"), utSeconds, IsoZone::ut);
  isoTime(r.text("zoneTime"), zoneSeconds, IsoZone::offset, offset);
  r.number("mjd", t.mjd);
  clockText(r.text("sidereal0h"), static_cast<std::int16_t>(t.sidereal0hH), static_cast<std::int16_t>(t.sidereal0hM),
            static_cast<std::int16_t>(t.sidereal0hS));
  clockText(r.text("localSidereal"), t.localSiderealH, t.localSiderealM, t.localSiderealS);
  clockText(r.text("finderHourAngle"), f.finderHourAngleH, f.finderHourAngleM, f.finderHourAngleS);
  polarDistance(r.text("polarDistance"), f.polarDistanceArcmin);
  angleText(r.text("azimuth"), f.azimuthD, f.azimuthM, f.azimuthS);
  angleText(r.text("altitude"), f.altitudeD, f.altitudeM, f.altitudeS);
  r.flag("refraction", p.settings.refraction == 1);
  r.text("star") = p.site.southern == 1 ? "sigma Octantis" : "Polaris";
  r.text("model") = p.options.precise ? "precise" : "1992";
  r.number("localSiderealHours", t.localSidereal);
  r.number("finderHourAngleHours", f.finderHourAngle);
  r.number("polarDistanceArcmin", f.polarDistanceArcmin);
  r.number("azimuthDeg", f.azimuth);
  r.number("altitudeDeg", f.altitude);
  r.finish();
  appendDialFields(record, p, zoneSeconds);
}

}  // namespace

void NumberTexts::append(std::string& out, std::size_t field, double value) {
  if (field >= texts_.size()) texts_.resize(field + 1);
  Text& t = texts_[field];
  // The same bits, the same text (0 and -0 differ, a NaN is made again).
  if (!t.made || std::bit_cast<std::uint64_t>(t.value) != std::bit_cast<std::uint64_t>(value)) {
    t.length = static_cast<std::uint8_t>(numberText(t.text, value) - t.text);
    t.value = value;
    t.made = true;
  }
  out.append(t.text, t.length);
}

void appendLines(std::string& out, const ReadOutRecord& record) {
  for (const ReadOutValue& v : record) {
    out.append(v.name).append(": ");
    appendValueText(out, v);
    out += '\n';
  }
}

void appendJson(std::string& out, const ReadOutRecord& record, NumberTexts* numbers) {
  out += '{';
  for (std::size_t i = 0; i < record.size(); ++i) {
    const ReadOutValue& v = record[i];
    if (i > 0) out += ", ";
    appendJsonString(out, v.name);
    out += ": ";
    if (const auto* s = std::get_if<std::string>(&v.value)) {
      appendJsonString(out, *s);
    } else {
      appendValueText(out, v, i, numbers);
    }
  }
  out += "}\n";
}

void appendCsvHeader(std::string& out, const ReadOutRecord& record) {
  for (std::size_t i = 0; i < record.size(); ++i) out.append(i > 0 ? "," : "").append(record[i].name);
  out += '\n';
}

void appendCsvRow(std::string& out, const ReadOutRecord& record, NumberTexts* numbers) {
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) out += ',';
    appendCsvField(out, record[i], i, numbers);
  }
  out += '\n';
}

std::string asLines(const ReadOutRecord& record) {
  std::string out;
  appendLines(out, record);
  return out;
}

std::string asJson(const ReadOutRecord& record) {
  std::string out;
  appendJson(out, record);
  return out;
}

std::string csvHeader(const ReadOutRecord& record) {
  std::string out;
  appendCsvHeader(out, record);
  return out;
}

std::string asCsvRow(const ReadOutRecord& record) {
  std::string out;
  appendCsvRow(out, record);
  return out;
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

  // The rows are made in one record and written into one buffer, both reused from row
  // to row; the first row goes out at once, the others a buffer at a time.
  constexpr std::size_t kBufferBytes = 16 * 1024;
  const std::string siteName = siteNameOf(p);
  ReadOutRecord record;
  NumberTexts numbers;
  std::string buffer;
  buffer.reserve(kBufferBytes + 1024);
  const std::int64_t from = p.clock.universalOf(options.table->from, siteOffset);
  const std::int64_t to = p.clock.universalOf(options.table->to, siteOffset);
  const std::int64_t step = std::int64_t{options.table->stepMinutes} * 60;
  for (std::int64_t ut = from; ut <= to; ut += step) {
    p.site.utOffsetMinutes = p.clock.offsetAt(ut, siteOffset);
    nextInto(record, p, ut + std::int64_t{p.site.utOffsetMinutes} * 60, 0, siteName);
    if (options.json) {
      appendJson(buffer, record, &numbers);
    } else {
      if (ut == from) appendCsvHeader(buffer, record);
      appendCsvRow(buffer, record, &numbers);
    }
    if (ut == from || buffer.size() >= kBufferBytes) {
      output.values(buffer);
      buffer.clear();
    }
  }
  if (!buffer.empty()) output.values(buffer);
}

ReadOutText runReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options) {
  ReadOutText result;
  writeReadOut(platform, commandTail, options,
               {[&result](std::string_view text) { result.values += text; },
                [&result](const std::string& line) { result.messages.push_back(line); }});
  return result;
}

}  // namespace kov
