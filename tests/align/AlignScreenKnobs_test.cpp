// The live screen as a user works it with a camera: two positions with Return, then K,
// one turn of the altitude knob and Return, K past the azimuth knob, Y: the figure measured
// from the frames is on the screen and in kov.conf, beside the lines that were there.
// The frames are synthetic, solved once by solve-field; the camera hands them out when the
// screen shows the step that wants them.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "records/ProgramEnd.h"
#include "machine/Keyboard.h"
#include "control/AlignMode.h"
#include "host/solver/AstrometrySolver.h"
#include "support/ScriptedPlatform.h"
#include "support/SyntheticSky.h"

namespace kov {
namespace {

namespace fs = std::filesystem;
using test::tapKey;

// A camera whose frames the test gives it, one at a time.
class HandedCamera : public FrameSource {
 public:
  void give(const std::string& name, double unixSeconds) {
    std::lock_guard lock(mutex_);
    FrameImage f;
    f.name = name;
    f.unixSeconds = unixSeconds;
    f.timeFromHeader = true;
    frames_.push_back(f);
    ready_.notify_all();
  }
  std::optional<FrameImage> next(std::string& why) override {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return stop_ || !frames_.empty(); });
    if (stop_) {
      why = "stopped";
      return std::nullopt;
    }
    FrameImage f = frames_.front();
    frames_.pop_front();
    return f;
  }
  std::string describe() const override { return "handed frames"; }
  void interrupt() override {
    std::lock_guard lock(mutex_);
    stop_ = true;
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<FrameImage> frames_;
  bool stop_ = false;
};

// The solutions of the frames by name, solved beforehand.
class KnownSolutions : public PlateSolver {
 public:
  SolvedFrame solve(const FrameImage& frame, const SolveHints&) override {
    SolvedFrame s = solutions.at(frame.name.substr(0, frame.name.find('#')));
    s.name = frame.name;
    return s;
  }
  std::map<std::string, SolvedFrame> solutions;
};

TEST(AlignScreenKnobs, MeasuresTheAltitudeKnobAndKeepsItInKovConf) {
  const align::AlignSite site{140.25778, 37.72, 1580};  // the built-in site
  const double t0 = 1798203600;
  aligntest::Mount mount{site, 20, -10};
  const aligntest::Camera camera;
  const auto stars = aligntest::loadStars(false);
  auto solver = makeAstrometrySolver();
  SolveHints hints;
  hints.scaleArcsecPerPixel = 20;
  hints.radiusDeg = 15;
  KnownSolutions known;
  auto solveAs = [&](const std::string& name, double t, double turn, std::uint32_t seed) {
    known.solutions[name] = solver->solve(aligntest::renderFrame(stars, mount, camera, t, turn, seed), hints);
    ASSERT_TRUE(known.solutions[name].solved) << known.solutions[name].reason;
  };
  solveAs("first", t0, 0, 81);
  solveAs("turned", t0 + 20, 70, 82);
  mount.altitudeKnobArcmin = -9;  // one clockwise turn lowers the axis by 9'
  solveAs("knob", t0 + 20, 70, 83);

  char pattern[] = "/tmp/kov-screen-knobs-XXXXXX";
  const std::string home = mkdtemp(pattern);
  fs::create_directories(home + "/.config/kov");
  std::ofstream(home + "/.config/kov/kov.conf") << "# my mount\nprecise\n";

  test::ScriptedPlatform sp;
  sp.environment.values["HOME"] = home;
  sp.frontEnd.refreshLimit = std::numeric_limits<long>::max();
  HandedCamera handed;
  int step = 0;
  // A step that does not come within a minute fails the test (the screen is printed).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  sp.frontEnd.onRefresh = [&](Console& console, long) {
    if (std::chrono::steady_clock::now() > deadline) throw test::ScriptStop{};
    const std::string screen = test::screenText(console);
    auto shows = [&](const char* text) { return screen.find(text) != std::string::npos; };
    const bool awaiting = shows("awaiting a frame");
    switch (step) {
      case 0: handed.give("first", t0), ++step; break;
      case 1: if (shows("frames solved 1 / 1")) tapKey(console, scan::ret), ++step; break;
      case 2: if (shows("Return: take turned")) handed.give("turned", t0 + 20), ++step; break;
      case 3: if (shows("frames solved 2 / 2")) tapKey(console, scan::ret), ++step; break;
      case 4: if (shows("K: measure the knobs")) console.typed('k'), ++step; break;
      // The frame before the turn, then Return once it is in.
      case 5: if (shows("altitude knob: 1 turn") && awaiting) handed.give("turned#before", t0 + 20), ++step; break;
      case 6: if (shows("frames solved 3 / 3") && !awaiting) tapKey(console, scan::ret), ++step; break;
      // One frame was on its way at the turn (it shows the knob not yet turned), then the
      // one after it.
      case 7: if (awaiting) handed.give("turned#on-its-way", t0 + 20), ++step; break;
      case 8: if (shows("frames solved 4 / 4")) handed.give("knob", t0 + 20), ++step; break;
      case 9: if (shows("alt/turn:")) console.typed('k'), ++step; break;
      case 10: if (shows("azimuth knob: 1 turn")) console.typed('k'), ++step; break;
      case 11: if (shows("Y: write kov.conf")) console.typed('y'), ++step; break;
      case 12: if (shows("kov.conf: altitude-knob=")) tapKey(console, scan::esc), ++step; break;
      default: break;
    }
    std::this_thread::yield();
  };
  LongOptions options;
  options.lang = Language::english;
  options.align.on = true;
  options.align.camera = "handed";
  options.align.cameraScaleArcsec = 20;
  int status = -1;
  try {
    runAlignScreen(sp.platform, "", options, handed, known);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const test::ScriptStop&) {
  }
  const std::string screen = test::screenText(sp.console);
  EXPECT_EQ(step, 13) << screen;
  EXPECT_EQ(status, 0);

  std::ifstream in(home + "/.config/kov/kov.conf");
  std::stringstream text;
  text << in.rdbuf();
  const std::string conf = text.str();
  ASSERT_EQ(conf.rfind("# my mount\nprecise\naltitude-knob=", 0), 0u) << conf;
  EXPECT_NEAR(std::atof(conf.c_str() + conf.find('=') + 1), -9, 0.1) << conf;
  EXPECT_EQ(conf.find("azimuth-knob"), std::string::npos) << conf;  // not measured, not written
  fs::remove_all(home);
}

}  // namespace
}  // namespace kov
