#include "control/AlignMode.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "records/Calendar.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "align/AlignSession.h"
#include "align/AxisSpread.h"
#include "align/Wcs.h"
#include "display/AlignPanel.h"
#include "control/ConfigFile.h"
#include "control/FastSolving.h"
#include "control/JsonText.h"
#include "control/KnobsOnScreen.h"
#include "control/MountTurns.h"
#include "control/Program.h"
#include "control/ScreenKeyOffers.h"
#include "control/ZoneClock.h"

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

  // The frames exposed or solved until now are dropped: the next ones are begun after this
  // call (after a mount's turn).
  void freshFrames() {
    std::lock_guard lock(mutex_);
    ++generation_;
    waiting_.reset();
    done_.clear();
  }

  // The frames exposed or read but not yet handed out, and the one being exposed: those
  // that a turn of a knob made now may have caught half-way.
  int onTheirWay() {
    std::lock_guard lock(mutex_);
    return (waiting_ ? 1 : 0) + (solving_ ? 1 : 0) + (sourceEnded_ ? 0 : 1) + static_cast<int>(done_.size());
  }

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
      const long begun = generationNow();
      auto frame = source_.next(why);
      std::unique_lock lock(mutex_);
      if (stop_) return;
      if (frame && begun != generation_) continue;  // exposed before freshFrames()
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
      long begun = 0;
      {
        std::unique_lock lock(mutex_);
        begun = generation_;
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
      if (begun == generation_) done_.push_back(std::move(solved));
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
  long generation_ = 0;  // counts freshFrames()
  long generationNow() {
    std::lock_guard lock(mutex_);
    return generation_;
  }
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
  return {site.longitude, site.southern ? -site.latitude : site.latitude, static_cast<double>(site.elevation)};
}

align::AlignSite alignSiteOf(const ActiveSite& site, const LongOptions& options) {
  align::AlignSite s = alignSiteOf(site);
  s.pressureHpa = options.pressureHpa;
  s.temperatureC = options.temperatureC;
  s.truePole = options.align.truePole;
  // With a target, the axis must be known to better than the target itself.
  if (const auto target = options.align.target()) s.wantedArcmin = std::min(*target, s.wantedArcmin);
  return s;
}

SolveHints solveHintsFor(const ActiveSite& site, const AlignOptions& options) {
  SolveHints hints;
  hints.scaleArcsecPerPixel = options.scale();
  // The camera may look anywhere: the first frame is searched for over the whole sky.
  hints.hasPosition = false;
  hints.raDeg = 0;
  hints.decDeg = site.southern ? -90 : 90;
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
  return alignmentJson(site, a, frames, AlignExtras{});
}
std::string alignmentLines(const ActiveSite& site, const align::Alignment& a, const std::vector<AlignFrameReport>& frames) {
  return alignmentLines(site, a, frames, AlignExtras{});
}

std::string alignmentJson(const ActiveSite& site, const align::Alignment& a, const std::vector<AlignFrameReport>& frames,
                          const AlignExtras& extras) {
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
    out += ", \"altitude\": " + jsonString(altitudeWords(a, extras));
    out += ", \"azimuth\": " + jsonString(azimuthWords(a, site.southern, extras));
    out += ", \"raTurnDeg\": " + num(a.largestTurnDeg, 2);
    out += ", \"residualArcsec\": " + num(a.residualArcsec, 2);
    out += ", \"uncertaintyArcmin\": " + num(a.uncertaintyArcmin, 4);
    for (const ExtraValue& v : extraValues(a, extras)) out += ", \"" + v.name + "\": " + v.json();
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
    if (frames[i].mount)
      out += ", \"mountRaDeg\": " + num(frames[i].mount->raDeg, 6) + ", \"mountDecDeg\": " + num(frames[i].mount->decDeg, 6);
    out += ", \"solveSeconds\": " + num(f.solveSeconds, 2) + "}";
  }
  return out + "]}\n";
}

std::string alignmentLines(const ActiveSite& site, const align::Alignment& a, const std::vector<AlignFrameReport>& frames,
                           const AlignExtras& extras) {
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
  out += "altitude: " + altitudeWords(a, extras) + "\n";
  out += "azimuth: " + azimuthWords(a, site.southern, extras) + "\n";
  out += "raTurnDeg: " + num(a.largestTurnDeg, 1) + "\n";
  for (const std::string& w : a.warnings) out += "warning: " + w + "\n";
  for (const ExtraValue& v : extraValues(a, extras)) out += v.name + ": " + v.text + "\n";
  return out;
}

namespace {

// The frames the read-out takes with a mount: two, the RA axis turned between them; none
// when the mount cannot turn (parked), named before any frame is taken.
std::size_t mountFrames(Mount& mount, std::string& why) { return mount.canSlew(why) ? 2 : 0; }

// The mount back where it began, at the end of the read-out; a failure is the run's.
void turnBackAtTheEnd(MountTurns& turns, AlignReadOut& result) {
  std::string why;
  if (!turns.turned() || turnBackAndWait(turns, why)) return;
  result.messages.push_back("the mount was not turned back: " + why);
  result.status = 1;
}

// A file that cannot be read is reported like a frame that did not solve.
AlignFrameReport unreadFrame(const std::string& why) {
  AlignFrameReport r;
  r.frame.name = why.substr(0, why.find(": "));
  r.frame.reason = why.substr(why.find(": ") == std::string::npos ? 0 : why.find(": ") + 2);
  r.timeSource = "none";
  return r;
}

// Where the frame's instant came from; --at puts its own instant in its place.
std::string takeInstant(FrameImage& frame, const LongOptions& options, const ActiveSite& site) {
  if (options.at) {
    frame.unixSeconds = static_cast<double>(universalSeconds(*options.at, site.utOffsetMinutes));
    return "--at";
  }
  return !options.align.camera.empty() ? "camera" : frame.timeFromHeader ? "DATE-OBS" : "file time";
}

// The axis from the solved frames, and the read-out with what it says on standard error.
void reportAlignment(AlignReadOut& result, const ActiveSite& site, const LongOptions& options,
                     const std::vector<AlignFrameReport>& reports, const std::vector<SolvedFrame>& solved,
                     const std::string& mountWhy) {
  const align::AlignSite alignSite = alignSiteOf(site, options);
  align::Alignment a = align::measureAlignment(alignSite, solved, true);
  if (!mountWhy.empty() && !a.measured) a.reason = mountWhy;
  AlignExtras extras = alignExtrasOf(site, options);
  extras.spreadArcsec = align::pairSpreadArcsec(alignSite, solved);
  result.values = options.json ? alignmentJson(site, a, reports, extras) : alignmentLines(site, a, reports, extras);
  if (!a.measured) result.status = 1;
  if (!a.measured) result.messages.push_back("no alignment measured: " + a.reason);
  for (const std::string& w : a.warnings) result.messages.push_back("warning: " + w);
  for (const AlignFrameReport& r : reports)
    if (!r.frame.solved) result.messages.push_back(r.frame.name + ": not solved: " + r.frame.reason);
}

}  // namespace

AlignReadOut runAlignReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options,
                             FrameSource& source, PlateSolver& solver, Mount* mount) {
  auto program = std::make_unique<Program>();
  Program& p = *program;
  startUp(p, platform, commandTail, options);
  AlignReadOut result;
  for (const std::string& line : p.setUp.commandLineMessages) result.messages.push_back(utf8FromSjis(line));
  if (options.align.scale() == 0)
    result.messages.push_back(
        "no --camera-scale (or --focal-length and --pixel-size) given: the solver searches every scale, slowly");

  const SolveHints firstHints = solveHintsFor(p.values.site, options.align);
  SolveHints hints = firstHints;
  std::vector<AlignFrameReport> reports;
  std::vector<SolvedFrame> solved;
  // From a camera one frame: the check that it gives frames that solve at the scale; with a
  // mount two, the RA axis turned between them.
  std::string mountWhy;
  const std::size_t limit = options.align.camera.empty() ? SIZE_MAX : mount ? mountFrames(*mount, mountWhy) : 1;
  std::optional<MountTurns> turns;
  if (mount) turns.emplace(*mount, options.align.raTurnDeg, kSlewLimitSeconds);
  while (reports.size() < limit) {
    std::string why;
    auto frame = source.next(why);
    if (!frame) {
      if (why.empty()) break;
      reports.push_back(unreadFrame(why));
      continue;
    }
    const std::string timeSource = takeInstant(*frame, options, p.values.site);
    std::optional<MountPlace> pointing;
    if (mount) pointing = mount->place(mountWhy);
    SolvedFrame s = solver.solve(*frame, hints);
    s.unixSeconds = frame->unixSeconds;
    hints = hintsAfter(firstHints, s);
    reports.push_back({s, timeSource, pointing});
    solved.push_back(s);
    if (turns && reports.size() == 1 && !turnAndWait(*turns, mountWhy)) break;
  }
  if (turns) turnBackAtTheEnd(*turns, result);
  reportAlignment(result, p.values.site, options, reports, solved, mountWhy);
  return result;
}

}  // namespace kov

namespace kov {

namespace {

// One pass's solved frames into the session; true when any came. With a mount, none while
// it moves, and the first solved one after its turn is the second position.
bool addFrames(FrameWorker& worker, align::AlignSession& session, MountSteps* mount, KnobsOnScreen& knobs,
               bool& ended, std::string& why) {
  bool changed = mount && mount->poll();
  if (mount && mount->takeTurnEnded()) worker.freshFrames();
  for (const SolvedFrame& f : worker.take(ended, why)) {
    if (mount && mount->dropsFrames()) continue;
    session.add(f);
    if (f.solved && session.step() == 3 && session.alignment()) knobs.adjusting(*session.alignment());
    if (mount && mount->takesNextSolved() && f.solved) {
      session.take();
      mount->secondTaken();
    }
    changed = true;
  }
  return changed;
}

// The keys since the last pass (Return takes a position, R starts again, Esc or Q ends;
// with a mount that was turned, Esc asks first whether it goes back, Y or N answers, a
// second Esc ends; K and Return measure the knobs); true when the screen changes.
bool takeKeys(Platform& platform, align::AlignSession& session, MountSteps* mount, KnobsOnScreen& knobs,
              FrameWorker& worker, bool automatic) {
  Console& console = platform.console;
  const std::uint8_t key = console.latestKeyCode();
  bool changed = false;
  int typed = 0;
  while ((typed = console.takeTypeAhead()) >= 0) {
    if (mount && mount->asking() && (typed == 'y' || typed == 'Y' || typed == 'n' || typed == 'N')) {
      mount->answer(typed == 'y' || typed == 'Y');
      changed = true;
    } else if (typed == 'r' || typed == 'R') {
      session.restart();
      knobs.restart();
      if (mount) mount->restart();
      changed = true;
    } else if (!automatic && session.step() == 3 && knobs.typed(typed)) {
      // The knobs are measured on a camera's frames, which go on coming after a turn.
      changed = true;
    }
  }
  if (mount && mount->finished()) endProgram(platform);
  if (key == scan::esc || key == scan::q) {
    if (!mount || !mount->asksAtTheEnd() || mount->asking() || mount->goingBack()) endProgram(platform);
    mount->askBack();
    return true;
  }
  if (key == scan::ret && !(mount && (mount->asking() || mount->goingBack()))) {
    const int before = session.step();
    if (!knobs.turned(worker.onTheirWay())) session.take();
    if (mount && before == 1 && session.step() == 2) mount->firstTaken();
    changed = true;
  }
  return changed;
}

// The screen's view of the session as it stands; `endNote` once the frames have ended.
void showSession(AlignView& view, const align::AlignSession& session, const KnobsOnScreen& knobs,
                 const MountSteps* mount, const Catalogue& catalogue, const std::string& endNote) {
  view.step = session.step();
  view.alignment = session.alignment();
  view.framesSolved = session.framesSolved();
  view.framesTried = session.framesTried();
  view.frameLine = session.latest() ? frameLine(*session.latest(), catalogue)
                                    : std::string(catalogue.tr("1枚目の画像を待っています"));
  // The session's own notes are catalogue texts; a solver's reason stays as it came.
  view.noteLine = !session.note().empty() ? std::string(catalogue.tr(session.note())) : endNote;
  // What to know of the measurement (a low pole, a turn too small) comes before the end of the files.
  if (session.note().empty() && view.alignment && !view.alignment->warnings.empty())
    view.noteLine = view.alignment->warnings.front();
  if (mount && !mount->note().empty())
    view.noteLine = mount->noteIsText() ? std::string(catalogue.tr(mount->note())) : mount->note();
  knobs.show(view, catalogue);
}

}  // namespace

void runAlignScreen(Platform& platform, std::string_view commandTail, const LongOptions& options, FrameSource& frames,
                    PlateSolver& solver, Mount* mount) {
  auto program = std::make_unique<Program>();
  Program& p = *program;
  startUp(p, platform, commandTail, options);
  Console& console = platform.console;
  const bool automatic = options.align.camera.empty();
  align::AlignSession session(alignSiteOf(p.values.site, options), automatic);
  const AlignExtras extras = alignExtrasOf(p.values.site, options);
  KnobsOnScreen knobs(extras, configFilePath(platform.environment));
  std::optional<double> at;
  if (options.at) at = static_cast<double>(universalSeconds(*options.at, p.values.site.utOffsetMinutes));
  // Between the solver's solutions, the frames are followed by their stars.
  TrackingSolver tracking(solver);
  FrameWorker worker(frames, tracking, solveHintsFor(p.values.site, options.align), at, automatic);
  std::optional<MountTurns> turns;
  std::optional<MountSteps> mountSteps;
  if (mount) mountSteps.emplace(turns.emplace(*mount, options.align.raTurnDeg, kSlewLimitSeconds)).check();

  AlignView view;
  view.siteName = p.values.site.name;
  view.southern = p.values.site.southern;
  view.automatic = automatic;
  bool changed = true;
  std::string endNote;
  offerKeys(platform, alignScreenKeys(p.setUp.catalogue, !automatic));
  for (;;) {
    bool ended = false;
    std::string why;
    if (addFrames(worker, session, mountSteps ? &*mountSteps : nullptr, knobs, ended, why)) changed = true;
    if (ended && endNote.empty()) {
      endNote = why.empty() ? std::string(p.setUp.catalogue.tr("画像はこれで終わりです")) : why;
      changed = true;
    }
    if (changed) {
      showSession(view, session, knobs, mountSteps ? &*mountSteps : nullptr, p.setUp.catalogue, ended ? endNote : "");
      drawAlignScreen(console, view, p.screen.scheme, p.setUp.catalogue);
      changed = false;
    }
    // Shows the screen and waits a moment for a key.
    console.showFor(std::chrono::milliseconds(100));
    if (takeKeys(platform, session, mountSteps ? &*mountSteps : nullptr, knobs, worker, automatic)) changed = true;
  }
}

}  // namespace kov
