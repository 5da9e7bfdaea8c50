#include "sites/SiteLoader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "platform/Environment.h"
#include "platform/Zone.h"
#include "astro/StarPosition.h"
#include "display/Templates.h"
#include "sites/SiteCheck.h"
#include "sites/SiteNames.h"

namespace kov {

namespace {

constexpr std::size_t kNameBytes = 30;
constexpr std::size_t kFixedLineBytes = 69;

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

// A real into a 16-bit field: nearest, halves to even; false when it does not fit.
bool toInt16(double value, std::int16_t& out) {
  const double r = std::nearbyint(value);
  if (!(r >= -32768.0 && r <= 32767.0)) return false;
  out = static_cast<std::int16_t>(r);
  return true;
}

// A line-form position field: the value with its hemisphere letter as the last byte.
bool readPosition(std::string_view field, std::string& letter, float& decimal, std::int16_t& deg,
                  std::int16_t& min, std::int16_t& sec) {
  if (field.empty()) return false;
  letter = std::string(1, field.back());
  decimal = readSingle(field.substr(0, field.size() - 1));
  // Whole degrees must fit their 16-bit field (this also turns away infinities).
  if (!(decimal > -32768.0f && decimal < 32768.0f)) return false;
  const Sexagesimal s = splitSexagesimal(decimal);
  deg = s.whole;
  min = s.minutes;
  sec = s.seconds;
  return true;
}

// The UT offset field of the line form: hours (decimal hours kept to the nearest minute)
// or hh:mm. A value whose hours do not fit a 16-bit field fails the line.
bool readUtOffset(std::string_view field, std::int32_t& minutes) {
  const std::size_t colon = field.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view mm = field.substr(colon + 1);
    const bool twoDigits = mm.size() == 2 && mm[0] >= '0' && mm[0] <= '5' && mm[1] >= '0' && mm[1] <= '9';
    std::int16_t hours = 0;
    if (twoDigits && toInt16(readNumber(field.substr(0, colon)), hours)) {
      const bool negative = field.substr(0, colon).find('-') != std::string_view::npos;
      const int m = (mm[0] - '0') * 10 + (mm[1] - '0');
      minutes = hours * 60 + (negative ? -m : m);
      return true;
    }
  }
  const double value = readNumber(field);
  std::int16_t whole = 0;
  if (!toInt16(value, whole)) return false;
  minutes = static_cast<std::int32_t>(std::nearbyint(value * 60.0));
  return true;
}

bool isWest(const std::string& letter) { return letter == "W" || letter == "w"; }

// How long a failure that ends the use of files stays readable before the next screen.
constexpr std::chrono::milliseconds kFailureShown{1000};

std::string readFailure(const FileSystem& files, const std::string& path) {
  return files.pathOf(path) + ": cannot be read to the end";
}

// Classifies the first line of an opened file and reads the file in the form found.
void classifyAndRead(SiteTable& table, std::unique_ptr<TextFile> file, const std::string& path, Console& console,
                     FileSystem& files, const Catalogue& catalogue) {
  if (file->atEnd()) {
    const bool failed = file->failed();
    file.reset();
    if (failed) return refuseSiteFile(table, console, readFailure(files, path));
    useDefaultSite(table);
    return;
  }
  const std::string first = file->readLine();
  if (file->failed()) {
    file.reset();
    return refuseSiteFile(table, console, readFailure(files, path));
  }
  const SiteForm form = classifySiteFile(first);
  file.reset();
  readSiteFile(table, path, form, console, files, catalogue);
}

bool hasHighBytes(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// A UTF-8 name: kept as written for matching and read-outs, in its Shift-JIS form for
// the console.
void takeUtf8Name(SiteRecord& record, std::string_view field) {
  std::size_t end = field.size();
  while (end > 0 && field[end - 1] == ' ') --end;
  record.utf8Name = std::string(field.substr(0, end));
  record.name = consoleName(record.utf8Name);
  if (record.name.size() > kNameBytes) record.name.resize(kNameBytes);
}

// The latest line that is not used, on row 25 of the progress screen.
void showRejected(Console& console, const Catalogue& catalogue, int line, const SiteFault& fault) {
  std::string text = shiftJisBytes(catalogue.tr("地点データの行 ")) + std::to_string(line) +
                     shiftJisBytes(catalogue.tr(" は使えません: ")) + shiftJisBytes(catalogue.tr(fault.screen));
  text.resize(79, ' ');
  console.setCursor(25, 1);
  console.writeText(text);
}

bool namesListFile(const std::string& name) {
  if (name.size() < 6) return false;
  const std::string_view tail = std::string_view(name).substr(name.size() - 6);
  return tail == "LG.DAT" || tail == "lg.dat";
}

}  // namespace

std::string defaultSiteText() {
  return shiftJisBytes("デフォルト観測地点＝福島の裏磐梯の浄土平の東端です           140.258E 37.720N 1580 +09.00  です.");
}

std::string dataDirectoryPrefix(const Environment& env) {
  const std::string dir = env.get("KOV");
  return dir.empty() ? std::string() : dir + "\\";
}

void loadSiteTable(SiteTable& table, const Settings& settings, Console& console, FileSystem& files,
                   const Environment& env, const Catalogue& catalogue) {
  const std::string prefix = dataDirectoryPrefix(env);
  table.usingDefault = 0;
  table.fileRead.clear();
  table.refusal.clear();
  if (settings.dataFile.empty() && settings.dataPath.empty()) {
    if (auto file = files.open(prefix + "lg.dat")) {
      classifyAndRead(table, std::move(file), prefix + "lg.dat", console, files, catalogue);
      return;
    }
    for (const char* name : {"japan.obs", "world.obs"}) {
      const std::string path = prefix + name;
      if (files.open(path)) {
        readSiteFile(table, path, SiteForm::line, console, files, catalogue);
        return;
      }
    }
    useDefaultSite(table);
    return;
  }
  // -f: a name in the data folder; --file (which a configuration file may hold): a path
  // as it is.
  const bool byName = !settings.dataFile.empty();
  const std::string path = byName ? prefix + settings.dataFile : settings.dataPath;
  if (namesListFile(byName ? settings.dataFile : settings.dataPath)) {
    auto file = files.open(path);
    if (!file) return refuseSiteFile(table, console, files.openFailure(path));
    classifyAndRead(table, std::move(file), path, console, files, catalogue);
    return;
  }
  readSiteFile(table, path, SiteForm::line, console, files, catalogue);
}

SiteForm classifySiteFile(std::string_view line) {
  int runs = 0;
  bool inRun = false;
  for (char c : line) {
    if (isSeparator(c)) {
      if (!inRun) ++runs;
      inRun = true;
    } else {
      inRun = false;
    }
  }
  return runs == 9 ? SiteForm::list : SiteForm::line;
}

float remainingPercent(std::int64_t bytesConsumed, std::int64_t length) {
  // The share is counted in whole records of 128 bytes, the unit in which DOS gave the
  // original its position in the file, so that the screen shows the figures it showed:
  // the record being read (the first before any byte), against the file's whole records.
  constexpr std::int64_t kRecordBytes = 128;
  const std::int64_t blocks = bytesConsumed == 0 ? 1 : (bytesConsumed + kRecordBytes - 1) / kRecordBytes;
  const std::int64_t total = length / kRecordBytes;
  return 100.0f - 100.0f * static_cast<float>(blocks) / static_cast<float>(total + 1);
}

namespace {

// The loader's progress screen: its two texts, then the remaining percentage each time
// it changes.
class Progress {
 public:
  Progress(Console& console, const Catalogue& catalogue) : console_(console) {
    console.setCursor(21, 25);
    console.writeText(shiftJisBytes(catalogue.tr("観測地点データ読み込み中")));
    console.setCursor(23, 30);
    console.writeText(shiftJisBytes(catalogue.tr("残り     % です.")));
  }
  void update(const TextFile& file) {
    const float remaining = remainingPercent(file.bytesConsumed(), file.length());
    if (remaining == shown_) return;
    console_.setCursor(23, 35);
    writeFormatted(console_, "###", {remaining});
    shown_ = remaining;
  }

 private:
  Console& console_;
  float shown_ = -1;  // the percentage on the screen
};

// The encoding of a line-form file's names: UTF-8 when the file says so with a
// byte-order mark or when its first name beyond ASCII is valid UTF-8, else Shift-JIS.
class NameEncoding {
 public:
  // The first line without its byte-order mark.
  void takeMark(std::string& line) {
    if (line.rfind("\xEF\xBB\xBF", 0) != 0) return;
    line.erase(0, 3);
    utf8_ = decided_ = true;
  }
  // The record's name in its UTF-8 form when the file is UTF-8.
  void name(std::string_view line, SiteRecord& record) {
    if (!decided_ && hasHighBytes(line)) {
      utf8_ = isUtf8Text(line);
      decided_ = true;
    }
    if (!utf8_) return;
    const std::string_view name = splitSiteLine(line).field[1];
    if (hasHighBytes(name)) takeUtf8Name(record, name);
  }

 private:
  bool utf8_ = false, decided_ = false;
};

// One site of the file, or why the text it came from is not used.
struct SiteRead {
  enum Kind { site, rejected, nothing } kind = site;  // nothing: a blank line, a blank end
  int line = 0;                                         // the line the site starts on
  SiteFault fault;
};

bool isBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return isSeparator(c) || c == '\r'; });
}

SiteRead readLineSite(TextFile& file, SiteRecord& record, NameEncoding& encoding) {
  SiteRead read;
  read.line = file.lineNumber();
  std::string line = file.readLine();
  if (read.line == 1) encoding.takeMark(line);
  if (isBlankLine(line)) return {SiteRead::nothing, read.line, {}};
  if (const std::optional<SiteFault> fault = lineFormFault(line)) return {SiteRead::rejected, read.line, *fault};
  if (!parseSiteLine(line, record))
    return {SiteRead::rejected, read.line, {"a field cannot be read as a site's value", textId("数値が読めません")}};
  encoding.name(line, record);
  return read;
}

SiteRead readListSite(TextFile& file, SiteRecord& record) {
  const int line = file.lineNumber();
  switch (readListSiteItems(file, record)) {
    case ListSiteRead::site:
      if (const std::optional<SiteFault> fault = listFormFault(record)) return {SiteRead::rejected, line, *fault};
      return {SiteRead::site, line, {}};
    case ListSiteRead::blank: return {SiteRead::nothing, line, {}};
    case ListSiteRead::cutShort:
      return {SiteRead::rejected, line, {"the file ends before the site's ten items", textId("項目が足りません")}};
    case ListSiteRead::outOfRange: break;
  }
  return {SiteRead::rejected, line, {"a number is outside -32768 to 32767", textId("範囲外の値です")}};
}

// A line (or list-form site) that is not used: told at the end and on row 25.
void reject(Console& console, const Catalogue& catalogue, const std::string& file, const SiteRead& read) {
  console.noteForTheEnd(file + ":" + std::to_string(read.line) + ": " + read.fault.english + "; the line is not used");
  showRejected(console, catalogue, read.line, read.fault);
}

}  // namespace

std::string defaultSiteNote(const std::string& refusal) { return refusal + "; the built-in default site is used"; }

void refuseSiteFile(SiteTable& table, Console& console, const std::string& refusal) {
  useDefaultSite(table);
  table.refusal = refusal;
  console.noteForTheEnd(defaultSiteNote(refusal));
}

void readSiteFile(SiteTable& table, const std::string& path, SiteForm form, Console& console, FileSystem& files,
                  const Catalogue& catalogue) {
  // Entries 1 to `filled` may hold sites of an earlier read of the same table.
  const std::int16_t filled = table.count;
  table.count = 0;
  Progress progress(console, catalogue);
  std::unique_ptr<TextFile> file = files.open(path);
  const auto fail = [&](const std::string& why) {
    file.reset();
    table.count = std::max(table.count, filled);
    refuseSiteFile(table, console, why);
    console.showFor(kFailureShown);  // the progress message, readable
  };
  if (!file) return fail(files.openFailure(path));
  const std::string shownPath = files.pathOf(path);
  NameEncoding encoding;
  int rejected = 0;
  while (!file->atEnd() && table.count < kSiteLimit) {
    progress.update(*file);
    SiteRecord& record = table.sites[static_cast<std::size_t>(table.count) + 1];
    const SiteRead read = form == SiteForm::list ? readListSite(*file, record) : readLineSite(*file, record, encoding);
    if (file->failed()) return fail(readFailure(files, path));
    if (read.kind == SiteRead::site) {
      ++table.count;
      continue;
    }
    record = SiteRecord{};
    if (read.kind == SiteRead::rejected) {
      reject(console, catalogue, shownPath, read);
      ++rejected;
    }
  }
  if (file->failed()) return fail(readFailure(files, path));
  file.reset();
  for (std::size_t i = static_cast<std::size_t>(table.count) + 1; i <= static_cast<std::size_t>(filled); ++i)
    table.sites[i] = SiteRecord{};
  if (rejected > 0) {
    console.showFor(kFailureShown);  // the line that is not used, readable
    if (table.count == 0) return refuseSiteFile(table, console, shownPath + ": no line gives a site");
  }
  table.pageRows = std::min<std::int16_t>(table.count, 20);
  table.fileRead = shownPath;
}

bool parseSiteLine(std::string_view line, SiteRecord& record) {
  const SiteLineFields fields = splitSiteLine(line);
  const auto& field = fields.field;
  SiteRecord r;
  r.name = std::string(field[1].substr(0, std::min(field[1].size(), kNameBytes)));
  if (!readPosition(field[2], r.lonLetter, r.lonDecimal, r.lonDeg, r.lonMin, r.lonSec)) return false;
  if (!readPosition(field[3], r.latLetter, r.latDecimal, r.latDeg, r.latMin, r.latSec)) return false;
  if (!toInt16(readNumber(field[4]), r.elevation)) return false;
  // A zone name in place of the offset: the zone gives the offset in force.
  if (looksLikeZoneName(field[5])) r.zoneName = std::string(field[5]);
  else if (!readUtOffset(field[5], r.utOffsetMinutes)) return false;
  record = std::move(r);
  return true;
}

ListSiteRead readListSiteItems(TextFile& file, SiteRecord& record) {
  // All ten items are read before any is judged, so that the next site starts where it
  // should whatever this one holds. Items 1, 2 and 6 are texts, the others numbers.
  std::array<std::string, 10> item;
  bool blank = true;
  for (std::size_t i = 0; i < item.size(); ++i) {
    if (file.atEnd()) return blank ? ListSiteRead::blank : ListSiteRead::cutShort;
    item[i] = (i == 0 || i == 1 || i == 5) ? file.readTextItem() : file.readNumberItem();
    blank = blank && item[i].find_first_not_of(" \t") == std::string::npos;
  }
  SiteRecord r;
  r.name = item[0].substr(0, std::min(item[0].size(), kNameBytes));
  r.lonLetter = item[1];
  r.latLetter = item[5];
  std::int16_t* const numbers[] = {&r.lonDeg, &r.lonMin, &r.lonSec, &r.latDeg, &r.latMin, &r.latSec, &r.elevation};
  for (std::size_t i = 0, n = 2; i < std::size(numbers); ++i, n += (n == 4 ? 2 : 1))
    if (!toInt16(readNumber(item[n]), *numbers[i])) return ListSiteRead::outOfRange;
  r.lonDecimal = static_cast<float>(r.lonDeg) + static_cast<float>(r.lonMin) / 60.0f +
                 static_cast<float>(r.lonSec) / 3600.0f;
  r.latDecimal = static_cast<float>(r.latDeg) + static_cast<float>(r.latMin) / 60.0f +
                 static_cast<float>(r.latSec) / 3600.0f;
  std::int32_t hours = static_cast<std::int16_t>(std::trunc((r.lonDecimal + 7.5f) / 15.0f));
  if (isWest(r.lonLetter)) hours = -hours;
  r.utOffsetMinutes = hours * 60;
  record = std::move(r);
  return ListSiteRead::site;
}

bool readSiteItems(TextFile& file, SiteRecord& record) { return readListSiteItems(file, record) == ListSiteRead::site; }

void writeDefaultSiteNotice(Console& console, const Catalogue& catalogue, int colour) {
  console.setTextColour(colour);
  console.setCursor(25, 12);
  console.writeText(shiftJisBytes(catalogue.tr("既定地点(日本)使用中  --site=緯度,経度 で変更")));
  console.setTextColour(7);
}

void useDefaultSite(SiteTable& table) {
  // Whatever a failed file gave before the failure is not offered: entries 1 to count
  // are the only ones a file can have written.
  const std::size_t written = std::clamp<std::size_t>(static_cast<std::size_t>(std::max<int>(table.count, 0)), 0,
                                                      table.sites.size() - 1);
  for (std::size_t i = 1; i <= written; ++i) table.sites[i] = SiteRecord{};
  table.count = 0;
  table.pageRows = 0;
  const std::string text = defaultSiteText();
  parseSiteLine(std::string_view(text).substr(20, kFixedLineBytes), table.sites[0]);
  table.usingDefault = 1;
}

}  // namespace kov
