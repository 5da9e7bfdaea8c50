#include "control/LongOptions.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <tuple>

#include "platform/Zone.h"
#include "astro/StarModel.h"
#include "control/ServeOption.h"

// Where the example data is installed (set by the build).
#ifndef KOV_INSTALLED_DATA_DIR
#define KOV_INSTALLED_DATA_DIR "/usr/local/share/kov/data"
#endif

namespace kov {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Exactly `width` decimal digits at `pos`; the position moves past them.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t width) {
  if (pos + width > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos += width;
  return value;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// The longest message, in bytes: a value of megabytes is told by its start.
constexpr std::size_t kLongestMessage = 240;

// One short line whatever the user typed: control characters of a quoted name or value show
// as '?', and a message that a long value made long ends after its start.
[[noreturn]] void fail(std::string message) {
  for (char& c : message)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (message.size() > kLongestMessage) {
    std::size_t cut = kLongestMessage;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;  // within a character
    message = message.substr(0, cut) + "... (" + std::to_string(message.size()) + " bytes)";
  }
  throw LongOptionError(message);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<TimeRequest> parseWrittenTime(std::string_view text);

TimeRequest timeValue(std::string_view option, std::string_view text) {
  const auto request = parseWrittenTime(trimmed(text));
  if (!request)
    fail("--" + std::string(option) + ": '" + std::string(text) +
         "' is not a time; write YYYY-MM-DD HH:MM[:SS], with Z at the end for UT");
  if (!kPreciseYears.holds(request->time.year))
    fail("--" + std::string(option) + ": '" + std::string(trimmed(text)) + "' is outside the years " +
         std::to_string(kPreciseYears.first) + " to " + std::to_string(kPreciseYears.last) + " that kov takes");
  return *request;
}

TableRequest tableValue(std::string_view text) {
  const std::size_t first = text.find(',');
  const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
  if (second == std::string_view::npos || text.find(',', second + 1) != std::string_view::npos)
    fail("--table: write --table=FROM,TO,STEP (two times and a step in minutes)");
  TableRequest table;
  table.from = timeValue("table", text.substr(0, first));
  table.to = timeValue("table", text.substr(first + 1, second - first - 1));
  const std::string_view step = trimmed(text.substr(second + 1));
  int minutes = 0;
  const auto [ptr, ec] = std::from_chars(step.data(), step.data() + step.size(), minutes);
  if (ec != std::errc() || ptr != step.data() + step.size() || minutes < 1 || minutes > 525600)
    fail("--table: the step '" + std::string(step) + "' is not a whole number of minutes from 1 to 525600");
  table.stepMinutes = minutes;
  if (table.from.universal != table.to.universal)
    fail("--table: write FROM and TO both in zone time or both in UT (Z)");
  if (std::tie(table.to.time.year, table.to.time.month, table.to.time.day, table.to.time.hour, table.to.time.minute,
               table.to.time.second) < std::tie(table.from.time.year, table.from.time.month, table.from.time.day,
                                                 table.from.time.hour, table.from.time.minute, table.from.time.second))
    fail("--table: TO is before FROM");
  return table;
}

void serveValue(std::string_view text, LongOptions& options) {
  std::string error;
  const ServeTarget target = parseServeValue(text, error);
  if (!error.empty()) fail(error);
  options.serveAddress = target.address;
  options.servePort = target.port;
}

float rotationValue(std::string_view text) {
  const std::string_view v = trimmed(text);
  float degrees = 0;
  const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), degrees);
  if (v.empty() || ec != std::errc() || ptr != v.data() + v.size() || !(degrees >= -360 && degrees <= 360))
    fail("--finder-rotation: '" + std::string(text) + "' is not an angle in degrees from -360 to 360");
  return degrees;
}

// A zone that the tz database has, or a fixed offset.
std::string zoneValue(std::string_view text) {
  const std::string zone(trimmed(text));
  if (!parseFixedZone(zone) && !findNamedZone(zone))
    fail("--zone: '" + std::string(text) +
         "' is neither a zone of the tz database (Area/City, e.g. Europe/Paris) nor an offset from -12:00 to +14:00");
  return zone;
}


// ---- The alignment mode's options ----

double positiveValue(std::string_view option, std::string_view text, double most) {
  const std::string t(trimmed(text));
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || end != t.c_str() + t.size() || !(v > 0) || !(v <= most))
    fail("--" + std::string(option) + ": '" + std::string(text) + "' is not a number above 0 and at most " +
         std::to_string(static_cast<long long>(most)));
  return v;
}

// --ra-turn: a signed angle, not 0, at most 120 either way.
double raTurnValue(std::string_view text) {
  const std::string t(trimmed(text));
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || end != t.c_str() + t.size() || !(std::fabs(v) > 0) || !(std::fabs(v) <= 120))
    fail("--ra-turn: '" + std::string(text) + "' is not an angle in degrees between -120 and 120 other than 0");
  return v;
}

// A number between two bounds, both included.
double numberWithin(std::string_view option, std::string_view text, double least, double most, const char* what) {
  const std::string t(trimmed(text));
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || end != t.c_str() + t.size() || !(v >= least && v <= most))
    fail("--" + std::string(option) + ": '" + std::string(text) + "' is not " + what);
  return v;
}

// One clockwise turn's change of an error: a signed amount, not 0.
double knobValue(std::string_view option, std::string_view text) {
  const double v = numberWithin(option, text, -600, 600,
                                "a change in arc minutes from -600 to 600 (negative when a clockwise turn lowers the "
                                "error), other than 0");
  if (v == 0)
    fail("--" + std::string(option) +
         ": a knob that changes nothing cannot be turned to the pole; give its change in arc minutes");
  return v;
}

// FOCAL_MM,PIXEL_UM,EXPOSURE_S[,DEC_DEG]
align::ImagingPlan imagingValue(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    parts.push_back(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (parts.size() < 3 || parts.size() > 4)
    fail("--imaging: write --imaging=FOCAL_MM,PIXEL_UM,EXPOSURE_S[,DEC_DEG] (e.g. --imaging=400,3.76,180)");
  align::ImagingPlan plan;
  plan.focalLengthMm = positiveValue("imaging", parts[0], 100000);
  plan.pixelSizeUm = positiveValue("imaging", parts[1], 1000);
  plan.exposureSeconds = positiveValue("imaging", parts[2], 86400);
  if (parts.size() == 4) plan.declinationDeg = numberWithin("imaging", parts[3], -90, 90, "a declination from -90 to 90");
  return plan;
}

// ---- end of the alignment mode's options ----

}  // namespace

namespace {

// A date and time in the written form, whatever its year.
std::optional<TimeRequest> parseWrittenTime(std::string_view text) {
  TimeRequest r;
  std::size_t pos = 0;
  if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) {
    r.universal = true;
    text.remove_suffix(1);
  }
  const auto year = digits(text, pos, 4);
  if (!year || !expect(text, pos, '-')) return std::nullopt;
  const auto month = digits(text, pos, 2);
  if (!month || !expect(text, pos, '-')) return std::nullopt;
  const auto day = digits(text, pos, 2);
  if (!day) return std::nullopt;
  if (!expect(text, pos, ' ') && !expect(text, pos, 'T') && !expect(text, pos, 't')) return std::nullopt;
  const auto hour = digits(text, pos, 2);
  if (!hour || !expect(text, pos, ':')) return std::nullopt;
  const auto minute = digits(text, pos, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  if (pos < text.size()) {
    if (!expect(text, pos, ':')) return std::nullopt;
    const auto s = digits(text, pos, 2);
    if (!s) return std::nullopt;
    second = *s;
  }
  if (pos != text.size()) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 ||
      second > 59)
    return std::nullopt;
  r.time = CivilTime{*year, *month, *day, *hour, *minute, second};
  return r;
}

std::string yearsText(YearRange years) { return std::to_string(years.first) + " to " + std::to_string(years.last); }

// A time of --at or --table that the star-place model in force cannot serve.
void checkModelYears(std::string_view option, const TimeRequest& request, bool precise) {
  const YearRange years = precise ? kPreciseYears : kModel1992Years;
  if (years.holds(request.time.year)) return;
  fail("--" + std::string(option) + ": the year " + std::to_string(request.time.year) +
       " is outside the years of the 1992 model (" + yearsText(kModel1992Years) + "); --precise serves " +
       yearsText(kPreciseYears));
}

}  // namespace

std::optional<TimeRequest> parseTimeRequest(std::string_view text) {
  auto r = parseWrittenTime(text);
  // Two centuries either side of today's: the calendar and the rigorous model hold there.
  if (r && !kPreciseYears.holds(r->time.year)) return std::nullopt;
  return r;
}

namespace {

// What an option takes after its name: nothing, a value after '=', or a value if given.
enum class Takes { nothing, value, maybeValue };

// One long option: the scanner finds its row by name, checks the value against `takes` and
// hands it to `take`; --help writes `shown` and `help` under `section`, in the table's order,
// and the man page's OPTIONS, BROWSER VIEW and ALIGNMENT sections list the same names (a test
// compares them). A row without `take` is a further form of an option taken by another row,
// shown in --help only. A new option is one more row.
struct LongOptionRow {
  std::string_view section, name;
  Takes takes;
  std::string_view shown, help;
  void (*take)(LongOptions&, std::optional<std::string_view> value);
};

template <bool LongOptions::*Flag>
void setFlag(LongOptions& o, std::optional<std::string_view>) {
  o.*Flag = true;
}

constexpr std::string_view kClock = "Clock", kReadOut = "Site and read-out",
                           kSources = "Sites, zones and the options file", kScreens = "Model and screens",
                           kLanguage = "Language", kFinder = "Finder",
                           kAlign = "Polar alignment with a camera on the mount (see docs/camera.md)",
                           kListing = "This listing";

constexpr LongOptionRow kLongOptions[] = {
    {kClock, "clock", Takes::value, "--clock=local",
     "take the machine's local time as the site's zone time (for a machine whose clock was set to the site's "
     "time, not to UT); without it the clock is UT from the system clock plus the site's UT offset, whatever "
     "TZ says",
     [](LongOptions& o, std::optional<std::string_view> v) {
       if (*v == "local") o.clockLocal = true;
       else if (*v == "ut") o.clockLocal = false;
       else fail("--clock: '" + std::string(*v) + "' is neither 'local' nor 'ut'");
     }},
    {kClock, "at", Takes::value, "--at=TIME",
     "start the clock at TIME and let it run on in real time; TIME is 'YYYY-MM-DD HH:MM[:SS]' in the site's "
     "zone time, or with a Z at the end in UT (e.g. --at='2026-12-21 03:47:00Z'); years 1900 to 2100, to 2199 "
     "with --precise",
     [](LongOptions& o, std::optional<std::string_view> v) { o.at = timeValue("at", *v); }},

    {kReadOut, "site", Takes::value, "--site=N|NAME",
     "take site N of the file (1 = the first, as the selection screen numbers them) or the site named NAME "
     "(exactly, else with case, blanks and underscores alike); no selection screen",
     [](LongOptions& o, std::optional<std::string_view> v) { o.site = std::string(*v); }},
    {kReadOut, "once", Takes::nothing, "--once",
     "no screen: print the values for the site at now (or --at) as 'name: value' lines and end",
     setFlag<&LongOptions::once>},
    {kReadOut, "json", Takes::nothing, "--json", "with --once or --table: print JSON (implies --once)",
     setFlag<&LongOptions::json>},
    {kReadOut, "table", Takes::value, "--table=FROM,TO,STEP",
     "no screen: one line per instant from FROM to TO (times as for --at, both zone time or both UT) every "
     "STEP minutes, as CSV with a header (JSON lines with --json), each line written as soon as it is computed",
     [](LongOptions& o, std::optional<std::string_view> v) { o.table = tableValue(*v); }},

    {kSources, "site", Takes::value, "--site=LAT,LON[,ELEVATION]",
     "a site from coordinates, kept as typed: decimal degrees, north and east positive or with N/S, E/W "
     "before or after (51.4769N,0.0015W,46 or N51.4769,W0.0015), or degrees, minutes and seconds "
     "(51°28'36\"N or 51:28:36N); a comma or blanks between them (-33.87 151.21); metres; no file needed",
     nullptr},
    {kSources, "site", Takes::value, "--site=gps[:HOST:PORT]",
     "the position of a GPS receiver from gpsd (default localhost:2947)", nullptr},
    {kSources, "zone", Takes::value, "--zone=Area/City|+HH:MM",
     "the site's zone: a tz database name (summer time followed) or a fixed offset; without it a coordinate "
     "or GPS site takes the machine's zone and a file site its own offset or zone name",
     [](LongOptions& o, std::optional<std::string_view> v) { o.zone = zoneValue(*v); }},
    {kSources, "file", Takes::value, "--file=PATH", "read the sites from the file at PATH (any path)",
     [](LongOptions& o, std::optional<std::string_view> v) { o.file = std::string(*v); }},
    {kSources, "no-config", Takes::nothing, "--no-config",
     "do not read ~/.config/kov/kov.conf (one long option a line)", setFlag<&LongOptions::noConfig>},

    {kScreens, "precise", Takes::nothing, "--precise",
     "compute the pole star's place with the full modern model (ERFA)", setFlag<&LongOptions::precise>},
    {kScreens, "night", Takes::nothing, "--night", "dim red colours that keep the eyes dark-adapted",
     setFlag<&LongOptions::night>},
    {kScreens, "force-terminal", Takes::nothing, "--force-terminal",
     "use the terminal, even where a window could be opened or where kov would refuse the terminal "
     "(TERM=dumb, the Linux console)",
     setFlag<&LongOptions::forceTerminal>},
    {kScreens, "serve", Takes::maybeValue, "--serve[=PORT|=ADDRESS[:PORT]]",
     "show the screen in a web browser (default 127.0.0.1:8025; a port alone is on 127.0.0.1, 0.0.0.0 is "
     "every interface); F2 shows the address and token again",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.serve = true;
       if (v) serveValue(*v, o);
     }},
    {kScreens, "serve-control", Takes::value, "--serve-control=keys|none|all",
     "what the page's buttons may do: keys (the default) sends the screen's keys that do not end kov (Return, "
     "R, F9, Ctrl+P), none shows no buttons, all also Esc, Q and the screen's other keys",
     [](LongOptions& o, std::optional<std::string_view> v) {
       if (*v != "keys" && *v != "none" && *v != "all")
         fail("--serve-control: '" + std::string(*v) + "' is none of keys, none, all");
       o.serveControl = std::string(*v);
     }},

    {kLanguage, "lang", Takes::value, "--lang=ja|en",
     "the language of the screens; without it the first set one of LANGUAGE, LC_ALL, LC_MESSAGES, LANG "
     "decides: ja..., C, POSIX or none is Japanese (the original), anything else English",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.lang = parseLanguageName(*v);
       if (!o.lang) fail("--lang: '" + std::string(*v) + "' is neither 'ja' nor 'en'");
     }},

    {kFinder, "reticle", Takes::value, "--reticle=NAME",
     "the finder's reticle: original (the default), clock (a 12-hour dial with the star's year rings) or "
     "stars (the pole star and its guide stars); the panels then show the clock position and the next transits",
     [](LongOptions& o, std::optional<std::string_view> v) {
       if (*v != "original" && *v != "clock" && *v != "stars")
         fail("--reticle: '" + std::string(*v) + "' is none of original, clock, stars");
       o.reticle = std::string(*v);
       o.reticleGiven = true;
     }},
    {kFinder, "finder-rotation", Takes::value, "--finder-rotation=DEG",
     "your finder shows the sky turned by DEG degrees clockwise",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.finderRotationDeg = rotationValue(*v);
       o.finderRotationGiven = true;
     }},
    {kFinder, "finder-mirror", Takes::nothing, "--finder-mirror",
     "your finder shows the sky mirrored (left and right swapped)", setFlag<&LongOptions::finderMirror>},

    {kAlign, "align", Takes::nothing, "--align",
     "measure where the polar axis points: from the frame files named on the command line (FITS, PNG, JPEG), "
     "or live from --camera; with --once, print the error and end",
     [](LongOptions& o, std::optional<std::string_view>) { o.align.on = true; }},
    {kAlign, "camera-scale", Takes::value, "--camera-scale=ARCSEC_PER_PIXEL",
     "the camera's scale (or --focal-length and --pixel-size)",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.align.cameraScaleArcsec = positiveValue("camera-scale", *v, 3600);
     }},
    {kAlign, "focal-length", Takes::value, "--focal-length=MM", "the lens's focal length (with --pixel-size)",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.align.focalLengthMm = positiveValue("focal-length", *v, 100000);
     }},
    {kAlign, "pixel-size", Takes::value, "--pixel-size=UM", "the sensor's pixel size (with --focal-length)",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.align.pixelSizeUm = positiveValue("pixel-size", *v, 1000);
     }},
    {kAlign, "camera", Takes::value, "--camera=SOURCE", "/dev/videoN (V4L2) or indi[:HOST[:PORT]][/DEVICE]",
     [](LongOptions& o, std::optional<std::string_view> v) { o.align.camera = std::string(*v); }},
    {kAlign, "exposure", Takes::value, "--exposure=SECONDS", "the exposure, for a camera that offers it",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.align.exposureSeconds = positiveValue("exposure", *v, 3600);
     }},
    {kAlign, "gain", Takes::value, "--gain=GAIN", "the gain, for a camera that offers it",
     [](LongOptions& o, std::optional<std::string_view> v) { o.align.gain = positiveValue("gain", *v, 100000); }},
    {kAlign, "solve-time", Takes::value, "--solve-time=SECONDS",
     "the plate solver's CPU-time limit for one frame (default 20); it is stopped when a frame takes 15 s "
     "longer than that on the clock",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.align.solveSeconds = positiveValue("solve-time", *v, 3600);
     }},
    {kAlign, "mount", Takes::value, "--mount=indi[:HOST[:PORT]][/DEVICE]",
     "kov turns the RA axis itself between the first two frames (an INDI telescope), and back at the end",
     [](LongOptions& o, std::optional<std::string_view> v) { o.align.mount = std::string(*v); }},
    {kAlign, "ra-turn", Takes::value, "--ra-turn=DEG",
     "how far --mount turns the RA axis (default 60, at most 120; negative: towards a smaller RA)",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.align.raTurnDeg = raTurnValue(*v);
       o.align.raTurnGiven = true;
     }},

    {kAlign, "altitude-knob", Takes::value, "--altitude-knob=ARCMIN",
     "what one clockwise turn of the altitude knob changes the altitude error by (negative when it lowers it): "
     "the screen and the read-out then say how far to turn it, in eighths of a turn; K on the screen measures it",
     [](LongOptions& o, std::optional<std::string_view> v) { o.align.altitudeKnobArcmin = knobValue("altitude-knob", *v); }},
    {kAlign, "azimuth-knob", Takes::value, "--azimuth-knob=ARCMIN",
     "the same for the azimuth knob and the azimuth error",
     [](LongOptions& o, std::optional<std::string_view> v) { o.align.azimuthKnobArcmin = knobValue("azimuth-knob", *v); }},
    {kAlign, "backlash", Takes::value, "--backlash=ARCMIN",
     "the knobs' backlash: every suggested adjustment ends turning the same way (clockwise; without a knob's "
     "figure raising, and east in the north, west in the south), going past and back",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.align.backlashArcmin = numberWithin("backlash", *v, 0, 600, "an amount in arc minutes from 0 to 600");
     }},
    {kAlign, "target", Takes::value, "--target=ARCMIN",
     "the polar error that is good enough: the screen shows it and says when the axis is within it",
     [](LongOptions& o, std::optional<std::string_view> v) { o.align.targetArcmin = positiveValue("target", *v, 600); }},
    {kAlign, "imaging", Takes::value, "--imaging=FOCAL_MM,PIXEL_UM,EXPOSURE_S[,DEC_DEG]",
     "the target from an imaging plan: the largest error whose drift stays under half a pixel over the exposure",
     [](LongOptions& o, std::optional<std::string_view> v) { o.align.imaging = imagingValue(*v); }},
    {kAlign, "pole", Takes::value, "--pole=refracted|true",
     "measure against the pole where the refracted sky turns (the default) or against its true place",
     [](LongOptions& o, std::optional<std::string_view> v) {
       if (*v != "refracted" && *v != "true") fail("--pole: '" + std::string(*v) + "' is neither 'refracted' nor 'true'");
       o.align.truePole = *v == "true";
       o.align.poleGiven = true;
     }},
    {kAlign, "pressure", Takes::value, "--pressure=HPA",
     "the night's air pressure for the refraction, of --align and of -r with --precise (default the standard "
     "atmosphere's at the site's elevation)",
     [](LongOptions& o, std::optional<std::string_view> v) { o.pressureHpa = positiveValue("pressure", *v, 1200); }},
    {kAlign, "temperature", Takes::value, "--temperature=C",
     "the night's air temperature in degrees C for the same (default 10)",
     [](LongOptions& o, std::optional<std::string_view> v) {
       o.temperatureC = numberWithin("temperature", *v, -80, 60, "a temperature in degrees C from -80 to 60");
     }},

    {kListing, "help", Takes::nothing, "--help", "this listing and end", setFlag<&LongOptions::help>},
    {kListing, "version", Takes::nothing, "--version", "the version and end", setFlag<&LongOptions::version>},
};

const LongOptionRow* rowNamed(std::string_view name) {
  for (const LongOptionRow& row : kLongOptions)
    if (row.name == name && row.take) return &row;
  return nullptr;
}

bool isLongOption(std::string_view arg) { return arg.size() > 2 && arg[0] == '-' && arg[1] == '-'; }

// One "--name[=value]" read into the record through its row.
void takeOne(std::string_view arg, LongOptions& options) {
  const std::string_view body = arg.substr(2);
  const std::size_t eq = body.find('=');
  const std::string name(body.substr(0, eq));
  std::optional<std::string_view> value;
  if (eq != std::string_view::npos) value = body.substr(eq + 1);
  const LongOptionRow* row = rowNamed(name);
  if (!row) fail("unknown option --" + name + "; see kov --help");
  if (row->takes == Takes::nothing && value) fail("--" + name + " takes no value");
  if (row->takes == Takes::value && (!value || value->empty()))
    fail("--" + name + " needs a value (--" + name + "=...); see kov --help");
  row->take(options, value);
}

}  // namespace

std::vector<std::string_view> longOptionNames() {
  std::vector<std::string_view> names;
  for (const LongOptionRow& row : kLongOptions)
    if (row.take) names.push_back(row.name);
  return names;
}

namespace {

// Reads every argument that starts with "--" and a name into `options`; the other
// arguments stay in `args`, in their order.
void scanLongOptions(std::vector<std::string>& args, LongOptions& options) {
  std::vector<std::string> rest;
  for (const std::string& arg : args) {
    if (isLongOption(arg)) takeOne(arg, options);
    else rest.push_back(arg);
  }
  args = std::move(rest);
}

// Two options that cannot be used together, how to tell each is given, and how to take
// each back (when a command-line option replaces a configuration file's).
struct Conflict {
  std::string_view first, second, why;
  bool (*firstGiven)(const LongOptions&);
  bool (*secondGiven)(const LongOptions&);
  void (*dropFirst)(LongOptions&);
  void (*dropSecond)(LongOptions&);
};

bool atGiven(const LongOptions& o) { return o.at.has_value(); }
bool tableGiven(const LongOptions& o) { return o.table.has_value(); }
bool clockLocalGiven(const LongOptions& o) { return o.clockLocal; }
bool zoneGiven(const LongOptions& o) { return o.zone.has_value(); }
bool alignGiven(const LongOptions& o) { return o.align.on; }
bool serveGiven(const LongOptions& o) { return o.serve; }
bool onceGiven(const LongOptions& o) { return o.once; }
bool jsonGiven(const LongOptions& o) { return o.json; }
void dropAt(LongOptions& o) { o.at.reset(); }
void dropTable(LongOptions& o) { o.table.reset(); }
void dropClockLocal(LongOptions& o) { o.clockLocal = false; }
void dropZone(LongOptions& o) { o.zone.reset(); }
void dropAlign(LongOptions& o) { o.align = AlignOptions{}; }
void dropServe(LongOptions& o) {
  const LongOptions plain;
  o.serve = false;
  o.serveAddress = plain.serveAddress;
  o.servePort = plain.servePort;
}
void dropOnce(LongOptions& o) { o.once = false; }
void dropJson(LongOptions& o) { o.json = false; }

constexpr Conflict kConflicts[] = {
    {"--at", "--table", " (the table gives its own times)", atGiven, tableGiven, dropAt, dropTable},
    {"--at", "--clock=local", "", atGiven, clockLocalGiven, dropAt, dropClockLocal},
    {"--zone", "--clock=local", "", zoneGiven, clockLocalGiven, dropZone, dropClockLocal},
    {"--align", "--table", "", alignGiven, tableGiven, dropAlign, dropTable},
    {"--serve", "--once", " (a read-out has no screen to serve)", serveGiven, onceGiven, dropServe, dropOnce},
    {"--serve", "--json", " (a read-out has no screen to serve)", serveGiven, jsonGiven, dropServe, dropJson},
    {"--serve", "--table", " (a read-out has no screen to serve)", serveGiven, tableGiven, dropServe, dropTable},
};

void refuseConflicts(const LongOptions& options) {
  for (const Conflict& c : kConflicts)
    if (c.firstGiven(options) && c.secondGiven(options))
      fail(std::string(c.first) + " and " + std::string(c.second) + " cannot be used together" + std::string(c.why));
}

// The checks of the options as a whole, and what some imply.
LongOptions finished(LongOptions options) {
  refuseConflicts(options);
  if (!options.align.on && (options.align.scale() > 0 || !options.align.camera.empty()))
    fail("--camera-scale, --focal-length, --pixel-size and --camera belong to --align");
  if (!options.align.mount.empty() && options.align.camera.empty())
    fail("--mount needs --camera (and --align): the frames after each turn come from the camera");
  if (options.align.raTurnGiven && options.align.mount.empty()) fail("--ra-turn belongs to --mount");
  if (options.align.on && (options.align.focalLengthMm > 0) != (options.align.pixelSizeUm > 0) &&
      options.align.cameraScaleArcsec == 0)
    fail("--focal-length and --pixel-size go together (or give --camera-scale)");
  if (options.align.targetArcmin && options.align.imaging)
    fail("--target and --imaging both say when the axis is near enough: give one");
  if (options.at) checkModelYears("at", *options.at, options.precise);
  if (options.table) {
    checkModelYears("table", options.table->from, options.precise);
    checkModelYears("table", options.table->to, options.precise);
  }
  if (options.table) options.once = true;
  if (options.json) options.once = true;
  return options;
}

}  // namespace

LongOptions takeLongOptions(std::vector<std::string>& args) {
  LongOptions options;
  scanLongOptions(args, options);
  return finished(std::move(options));
}

LongOptions takeLongOptions(std::vector<std::string>& args, const std::vector<std::string>& fileArgs) {
  LongOptions fromFile;
  std::vector<std::string> fileRest = fileArgs;
  scanLongOptions(fileRest, fromFile);
  // The command line alone: two of its own options that conflict are refused, naming both.
  LongOptions commandLine;
  std::vector<std::string> commandRest = args;
  scanLongOptions(commandRest, commandLine);
  refuseConflicts(commandLine);
  // A command-line option takes back the file's options that it conflicts with; the
  // camera settings of the file serve only a run with --align.
  LongOptions options = fromFile;
  for (const Conflict& c : kConflicts) {
    if (c.secondGiven(commandLine) && c.firstGiven(fromFile)) c.dropFirst(options);
    if (c.firstGiven(commandLine) && c.secondGiven(fromFile)) c.dropSecond(options);
  }
  if (!commandLine.align.on && !fromFile.align.on) dropAlign(options);
  scanLongOptions(args, options);
  return finished(std::move(options));
}

namespace {

// The --help listing: the original's options, the long options of the table and the
// environment, each an option and what it does, wrapped to 80 columns.
struct HelpEntry {
  std::string_view option, text;
};

constexpr HelpEntry kOriginalOptions[] = {
    {"-d", "monochrome screen"},
    {"-n", "numbers only, no reticle picture"},
    {"-r", "correct the pole star's altitude for atmospheric refraction (from taikisa.dat; "
           "with --precise from the site's air, no table)"},
    {"-t", "the site's zone time is UT + 9 h whatever the site file says"},
    {"-sSIZE", "size of the star marker, 1 to 13 (without -s: a single dot; -s3 is a good start)"},
    {"-fFILE", "read the sites from FILE (looked up in $KOV) instead of lg.dat, japan.obs or world.obs"},
    {"-h, -?", "the original's usage screen, in the language of the screens, and end"},
};

constexpr HelpEntry kEnvironment[] = {
    {"KOV", "the folder of the site files and taikisa.dat (default: the current folder; without a site "
            "file there, the built-in site)"},
    {"KOV_SCREEN", "'window' or 'terminal' (default: the window where a display opens)"},
    {"KOV_PRINTER", "the printer device, FIFO or file for Ctrl+P (default: a new kov-DATE-TIME.prn here)"},
    {"KOV_SIXEL", "0: reticle in braille dots, 1: sixel without asking the terminal"},
    {"KOV_SERVE_TOKEN", "the access token of --serve (default: a new random one at each start)"},
};

constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kHelpTextColumn = 19;  // where the texts start, after two blanks and the option

// `text` wrapped into lines of at most kHelpWidth columns that start at kHelpTextColumn.
void appendWrapped(std::string& out, std::string_view text, std::size_t column) {
  std::size_t at = column;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    if (at > kHelpTextColumn && at + 1 + word.size() > kHelpWidth) {
      out += '\n';
      out.append(kHelpTextColumn, ' ');
      at = kHelpTextColumn;
    } else if (at > kHelpTextColumn) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  out += '\n';
}

void appendEntry(std::string& out, std::string_view option, std::string_view text) {
  out.append("  ").append(option);
  std::size_t column = 2 + option.size();
  if (column + 1 > kHelpTextColumn) {
    out += '\n';
    column = 0;
  }
  out.append(kHelpTextColumn - column, ' ');
  appendWrapped(out, text, kHelpTextColumn);
}

void appendSection(std::string& out, std::string_view title, std::span<const HelpEntry> entries) {
  out.append("\n").append(title).append(":\n");
  for (const HelpEntry& e : entries) appendEntry(out, e.option, e.text);
}

// The table's rows in their order, a section's title before its first row.
void appendLongOptions(std::string& out) {
  std::string_view section;
  for (const LongOptionRow& row : kLongOptions) {
    if (row.section != section) out.append("\n").append(row.section).append(":\n");
    section = row.section;
    appendEntry(out, row.shown, row.help);
  }
}

}  // namespace

std::string longOptionsHelp() {
  std::string listing;
  appendSection(listing, "Original options (a letter after - or /, upper or lower case)", kOriginalOptions);
  appendLongOptions(listing);
  appendSection(listing, "Environment", kEnvironment);
  return "Usage: kov [OPTION]...\n"
         "Shows where the pole star stands in the polar finder of an equatorial mount.\n" +
         listing +
         "\nThe example sites: lg.dat, japan.obs and world.obs in " KOV_INSTALLED_DATA_DIR "\n"
         "(data/ in the source tree), loaded with KOV naming the folder and -f the file:\n"
         "  KOV=" KOV_INSTALLED_DATA_DIR " kov -fworld.obs\n"
         "Keys: ESC or Q ends the program; Ctrl+P prints a hardcopy of the screen.\n"
         "Exit status: 0 on a normal end, 2 for a bad option or value, 1 for a failure.\n";
}

std::string versionText() {
  return "kov 1.41\n"
         "A rework for Linux of Kovanor KOV.EXE ver. 1.41, the polar-finder program for DOS.\n";
}

}  // namespace kov
