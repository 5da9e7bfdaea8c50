#include "control/AlignMode.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "align/AlignSession.h"
#include "align/Wcs.h"
#include "display/AlignPanel.h"
#include "machine/Keyboard.h"
#include "control/Program.h"
#include "control/ZoneClock.h"
#include "control/JsonText.h"
#include "machine/ShiftJis.h"
#include "records/Calendar.h"

namespace kov {

namespace {

std::string isoTime(double unixSeconds) {
  const double whole = std::floor(unixSeconds);
  std::int64_t s = static_cast<std::int64_t>(whole);
  int millis = static_cast<int>(std::lround((unixSeconds - whole) * 1000));
  if (millis == 1000) {
    ++s;
    millis = 0;
  }
  const ZoneTime t = zoneTimeOf(s, 0, 0);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second, millis);
  return buf;
}

std::string num(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// An azimuth in [0, 360) as printed: one that rounds to 360 is 0.
std::string azimuthText(double deg) {
  const std::string text = num(deg, 6);
  return text == num(360.0, 6) ? num(0.0, 6) : text;
}

// Takes frames and solves them away from the screen, on two threads: while one frame is
// solved the next is being exposed. A camera's frame that waited while a newer one came is
// dropped (the screen wants the latest); files are solved every one. Stopped and joined
// when it goes out of scope, whatever ends the run.
class FrameWorker {
 public:
  FrameWorker(FrameSource& source, PlateSolver& solver, SolveHints hints, std::optional<double> atSeconds,
              bool keepEvery)
      : source_(source), solver_(solver), firstHints_(hints), hints_(hints), at_(atSeconds), keepEvery_(keepEvery),
        capture_([this] { capture(); }), solve_([this] { solve(); }) {}
  ~FrameWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    source_.interrupt();
    solver_.interrupt();
    capture_.join();
    solve_.join();
  }
  FrameWorker(const FrameWorker&) = delete;
  FrameWorker& operator=(const FrameWorker&) = delete;

  // What has been solved since the last call; `ended` once the source has no more frames
  // and the last one is solved.
  std::vector<SolvedFrame> take(bool& ended, std::string& why) {
    std::lock_guard lock(mutex_);
    std::vector<SolvedFrame> out(done_.begin(), done_.end());
    done_.clear();
    ended = sourceEnded_ && !waiting_ && !solving_;
    why = why_;
    return out;
  }

 private:
  void capture() {
    for (;;) {
      std::string why;
      auto frame = source_.next(why);
      std::unique_lock lock(mutex_);
      if (stop_) return;
      if (!frame) {
        sourceEnded_ = true;
        why_ = why;
        changed_.notify_all();
        return;
      }
      if (at_) frame->unixSeconds = *at_;
      if (keepEvery_) changed_.wait(lock, [this] { return stop_ || !waiting_; });
      if (stop_) return;
      waiting_ = std::move(frame);
      changed_.notify_all();
    }
  }

  void solve() {
    for (;;) {
      FrameImage frame;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || waiting_ || sourceEnded_; });
        if (stop_ || !waiting_) return;
        frame = std::move(*waiting_);
        waiting_.reset();
        solving_ = true;
        changed_.notify_all();
      }
      SolvedFrame solved = solver_.solve(frame, hints_);
      solved.unixSeconds = frame.unixSeconds;
      hints_ = hintsAfter(firstHints_, solved);
      std::lock_guard lock(mutex_);
      done_.push_back(std::move(solved));
      solving_ = false;
    }
  }

  FrameSource& source_;
  PlateSolver& solver_;
  SolveHints firstHints_, hints_;  // the whole sky; after a solved frame, near it
  std::optional<double> at_;
  bool keepEvery_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<FrameImage> waiting_;  // taken, not yet solved
  std::deque<SolvedFrame> done_;
  bool sourceEnded_ = false, solving_ = false, stop_ = false;
  std::string why_;
  std::thread capture_, solve_;  // last: they start once everything above is made
};

// The screen's line of the latest frame, in the catalogue's language.
std::string frameLine(const SolvedFrame& f, const Catalogue& catalogue) {
  const std::string head = std::string(catalogue.tr("画像　")) + f.name.substr(f.name.rfind('/') + 1) + ": ";
  if (!f.solved) return head + std::string(catalogue.tr("解析できず"));
  return head + std::string(catalogue.tr("解析済み、")) + num(f.solveSeconds, 1) + std::string(catalogue.tr("秒"));
}

}  // namespace

std::vector<std::string> takeFrameFiles(std::vector<std::string>& args) {
  std::vector<std::string> frames, rest;
  auto imageName = [](const std::string& a) {
    const std::size_t dot = a.rfind('.');
    if (dot == std::string::npos) return false;
    std::string e = a.substr(dot + 1);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == "fits" || e == "fit" || e == "fts" || e == "png" || e == "jpg" || e == "jpeg";
  };
  for (const std::string& a : args) {
    struct stat st {};
    // A frame named but missing is a frame that cannot be read, not an option.
    if ((stat(a.c_str(), &st) == 0 && S_ISREG(st.st_mode)) || imageName(a))
      frames.push_back(a);
    else
      rest.push_back(a);
  }
  args = std::move(rest);
  return frames;
}

align::AlignSite alignSiteOf(const ActiveSite& site) {
  return {site.longitude, site.southern == 1 ? -site.latitude : site.latitude, static_cast<double>(site.elevation)};
}

SolveHints solveHintsFor(const ActiveSite& site, const AlignOptions& options) {
  SolveHints hints;
  hints.scaleArcsecPerPixel = options.scale();
  // The camera may look anywhere: the first frame is searched for over the whole sky.
  hints.hasPosition = false;
  hints.raDeg = 0;
  hints.decDeg = site.southern == 1 ? -90 : 90;
  hints.radiusDeg = 180;
  hints.cpuLimitSeconds = options.solveSeconds;
  return hints;
}

SolveHints hintsAfter(const SolveHints& first, const SolvedFrame& last) {
  if (!last.solved) return first;
  SolveHints hints = first;
  double ra = 0, dec = 0;
  align::raDecOf(align::pixelToSky(last.wcs, (last.wcs.width + 1) / 2.0, (last.wcs.height + 1) / 2.0), ra, dec);
  // The next frame stands about as far from the pole as this one, anywhere around it (the
  // RA axis turned): within twice that distance of this one, with the field's own reach
  // and 10° for an axis that is far off the pole.
  const double fromPole = 90 - std::fabs(dec);
  const double fieldRadius =
      std::hypot(last.wcs.width, last.wcs.height) / 2 * align::pixelScaleArcsec(last.wcs) / 3600;
  const double radius = 2 * fromPole + fieldRadius + 10;
  if (radius >= 90) return first;
  hints.hasPosition = true;
  hints.raDeg = ra;
  hints.decDeg = dec;
  hints.radiusDeg = radius;
  return hints;
}

std::string alignmentJson(const ActiveSite& site, const align::Alignment& a, const std::vector<AlignFrameReport>& frames) {
  std::string out = "{";
  out += "\"measured\": " + std::string(a.measured ? "true" : "false");
  if (!a.measured) out += ", \"reason\": " + jsonString(a.reason);
  out += ", \"site\": " + jsonString(utf8FromSjis(site.name));
  const align::AlignSite s = alignSiteOf(site);
  out += ", \"longitude\": " + num(s.longitudeDeg, 5) + ", \"latitude\": " + num(s.latitudeDeg, 5) +
         ", \"elevation\": " + num(s.elevationM, 0);
  if (a.measured) {
    out += ", \"referenceTime\": " + jsonString(isoTime(a.referenceUnixSeconds));
    out += ", \"axisRaDeg\": " + num(a.axisRaDeg, 6) + ", \"axisDecDeg\": " + num(a.axisDecDeg, 6);
    out += ", \"axisAzimuthDeg\": " + azimuthText(a.axisAzDeg) + ", \"axisAltitudeDeg\": " + num(a.axisAltDeg, 6);
    out += ", \"poleAzimuthDeg\": " + azimuthText(a.poleAzDeg) + ", \"poleAltitudeDeg\": " + num(a.poleAltDeg, 6);
    out += ", \"altitudeErrorArcmin\": " + num(a.error.altitudeArcmin, 4);
    out += ", \"azimuthErrorArcmin\": " + num(a.error.azimuthArcmin, 4);
    out += ", \"totalErrorArcmin\": " + num(a.error.totalArcmin, 4);
    out += ", \"altitude\": " + jsonString(align::altitudeAdvice(a.error.altitudeArcmin));
    out += ", \"azimuth\": " + jsonString(align::azimuthAdvice(a.error.azimuthArcmin, site.southern == 1));
    out += ", \"raTurnDeg\": " + num(a.largestTurnDeg, 2);
    out += ", \"residualArcsec\": " + num(a.residualArcsec, 2);
    out += ", \"uncertaintyArcmin\": " + num(a.uncertaintyArcmin, 4);
  }
  out += ", \"warnings\": [";
  for (std::size_t i = 0; i < a.warnings.size(); ++i) out += (i > 0 ? ", " : "") + jsonString(a.warnings[i]);
  out += "]";
  out += ", \"frames\": [";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const SolvedFrame& f = frames[i].frame;
    if (i > 0) out += ", ";
    const bool timed = frames[i].timeSource != "none";
    out += "{\"file\": " + jsonString(f.name) + ", \"time\": " + (timed ? jsonString(isoTime(f.unixSeconds)) : "null") +
           ", \"timeFrom\": " + (timed ? jsonString(frames[i].timeSource) : "null") +
           ", \"solved\": " + (f.solved ? "true" : "false");
    if (f.solved) {
      double ra = 0, dec = 0;
      align::raDecOf(align::pixelToSky(f.wcs, (f.wcs.width + 1) / 2.0, (f.wcs.height + 1) / 2.0), ra, dec);
      out += ", \"centreRaDeg\": " + num(ra, 6) + ", \"centreDecDeg\": " + num(dec, 6) +
             ", \"scaleArcsecPerPixel\": " + num(align::pixelScaleArcsec(f.wcs), 4);
    } else {
      out += ", \"reason\": " + jsonString(f.reason);
    }
    if (f.starsFound >= 0) out += ", \"stars\": " + std::to_string(f.starsFound);
    if (f.starsMatched >= 0) out += ", \"starsMatched\": " + std::to_string(f.starsMatched);
    if (f.hotPixels >= 0) out += ", \"hotPixels\": " + std::to_string(f.hotPixels);
    out += ", \"solveSeconds\": " + num(f.solveSeconds, 2) + "}";
  }
  return out + "]}\n";
}

std::string alignmentLines(const ActiveSite& site, const align::Alignment& a, const std::vector<AlignFrameReport>& frames) {
  std::string out;
  for (const AlignFrameReport& r : frames) {
    const SolvedFrame& f = r.frame;
    const std::string when = r.timeSource == "none" ? "" : " at " + isoTime(f.unixSeconds) + " (" + r.timeSource + ")";
    out += "frame: " + f.name + when + ": " +
           (f.solved ? "solved in " + num(f.solveSeconds, 1) + " s" : "not solved: " + f.reason) + "\n";
  }
  out += "site: " + utf8FromSjis(site.name) + "\n";
  if (!a.measured) return out + "measured: false\nreason: " + a.reason + "\n";
  out += "referenceTime: " + isoTime(a.referenceUnixSeconds) + "\n";
  out += "axisRaDeg: " + num(a.axisRaDeg, 6) + "\naxisDecDeg: " + num(a.axisDecDeg, 6) + "\n";
  out += "altitudeErrorArcmin: " + num(a.error.altitudeArcmin, 2) + "\n";
  out += "azimuthErrorArcmin: " + num(a.error.azimuthArcmin, 2) + "\n";
  out += "totalErrorArcmin: " + num(a.error.totalArcmin, 2) + "\n";
  out += "altitude: " + align::altitudeAdvice(a.error.altitudeArcmin) + "\n";
  out += "azimuth: " + align::azimuthAdvice(a.error.azimuthArcmin, site.southern == 1) + "\n";
  out += "raTurnDeg: " + num(a.largestTurnDeg, 1) + "\n";
  for (const std::string& w : a.warnings) out += "warning: " + w + "\n";
  return out;
}

AlignReadOut runAlignReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options,
                             FrameSource& source, PlateSolver& solver) {
  auto program = std::make_unique<Program>();
  Program& p = *program;
  startUp(p, platform, commandTail, options);
  AlignReadOut result;
  for (const std::string& line : p.commandLineMessages) result.messages.push_back(utf8FromSjis(line));
  if (options.align.scale() == 0)
    result.messages.push_back(
        "no --camera-scale (or --focal-length and --pixel-size) given: the solver searches every scale, slowly");

  const SolveHints firstHints = solveHintsFor(p.site, options.align);
  SolveHints hints = firstHints;
  std::vector<AlignFrameReport> reports;
  std::vector<SolvedFrame> solved;
  // From a camera one frame: the check that it gives frames that solve at the scale.
  const std::size_t limit = options.align.camera.empty() ? SIZE_MAX : 1;
  while (reports.size() < limit) {
    std::string why;
    auto frame = source.next(why);
    if (!frame) {
      if (why.empty()) break;
      // A file that cannot be read is reported like a frame that did not solve.
      AlignFrameReport r;
      r.frame.name = why.substr(0, why.find(": "));
      r.frame.reason = why.substr(why.find(": ") == std::string::npos ? 0 : why.find(": ") + 2);
      r.timeSource = "none";
      reports.push_back(r);
      continue;
    }
    std::string timeSource = !options.align.camera.empty() ? "camera" : frame->timeFromHeader ? "DATE-OBS" : "file time";
    if (options.at) {
      frame->unixSeconds = static_cast<double>(universalSeconds(*options.at, p.site.utOffsetMinutes));
      timeSource = "--at";
    }
    SolvedFrame s = solver.solve(*frame, hints);
    s.unixSeconds = frame->unixSeconds;
    hints = hintsAfter(firstHints, s);
    reports.push_back({s, timeSource});
    solved.push_back(s);
  }
  const align::Alignment a = align::measureAlignment(alignSiteOf(p.site), solved, true);
  result.values = options.json ? alignmentJson(p.site, a, reports) : alignmentLines(p.site, a, reports);
  result.status = a.measured ? 0 : 1;
  if (!a.measured) result.messages.push_back("no alignment measured: " + a.reason);
  for (const std::string& w : a.warnings) result.messages.push_back("warning: " + w);
  for (const AlignFrameReport& r : reports)
    if (!r.frame.solved) result.messages.push_back(r.frame.name + ": not solved: " + r.frame.reason);
  return result;
}

}  // namespace kov

namespace kov {

void runAlignScreen(Platform& platform, std::string_view commandTail, const LongOptions& options, FrameSource& frames,
                    PlateSolver& solver) {
  auto program = std::make_unique<Program>();
  Program& p = *program;
  startUp(p, platform, commandTail, options);
  Console& console = platform.console;
  const bool automatic = options.align.camera.empty();
  align::AlignSession session(alignSiteOf(p.site), automatic);
  std::optional<double> at;
  if (options.at) at = static_cast<double>(universalSeconds(*options.at, p.site.utOffsetMinutes));
  FrameWorker worker(frames, solver, solveHintsFor(p.site, options.align), at, automatic);

  AlignView view;
  view.siteName = p.site.name;
  view.southern = p.site.southern == 1;
  view.automatic = automatic;
  bool changed = true;
  std::string endNote;
  for (;;) {
    bool ended = false;
    std::string why;
    for (const SolvedFrame& f : worker.take(ended, why)) {
      session.add(f);
      changed = true;
    }
    if (ended && endNote.empty()) {
      endNote = why.empty() ? std::string(p.catalogue.tr("画像はこれで終わりです")) : why;
      changed = true;
    }
    if (changed) {
      view.step = session.step();
      view.alignment = session.alignment();
      view.framesSolved = session.framesSolved();
      view.framesTried = session.framesTried();
      view.frameLine = session.latest() ? frameLine(*session.latest(), p.catalogue)
                                        : std::string(p.catalogue.tr("1枚目の画像を待っています"));
      // The session's own notes are catalogue texts; a solver's reason stays as it came.
      view.noteLine = !session.note().empty() ? std::string(p.catalogue.tr(session.note())) : (ended ? endNote : "");
      // What to know of the measurement (a low pole, few stars matched) where nothing else is said.
      if (view.noteLine.empty() && view.alignment && !view.alignment->warnings.empty())
        view.noteLine = view.alignment->warnings.front();
      drawAlignScreen(console, view, p.scheme, p.catalogue);
      changed = false;
    }
    // Shows the screen and waits a moment for a key.
    console.showFor(std::chrono::milliseconds(100));
    const std::uint8_t key = console.latestKeyCode();
    int typed = 0;
    while ((typed = console.takeTypeAhead()) >= 0) {
      if (typed == 'r' || typed == 'R') {
        session.restart();
        changed = true;
      }
    }
    if (key == scan::esc || key == scan::q) endProgram(platform);
    if (key == scan::ret) {
      session.take();
      changed = true;
    }
  }
}

}  // namespace kov
