// The whole chain on synthetic frames: FITS files with DATE-OBS, read back, solved by
// solve-field, the axis and its error against the planted one; and the frames that do not
// solve, each with its reason.
#include <gtest/gtest.h>

#include <ostream>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "align/AlignSession.h"
#include "align/Alignment.h"
#include "align/KnobCalibration.h"
#include "host/camera/ImageFiles.h"
#include "host/solver/AstrometrySolver.h"
#include "support/SyntheticSky.h"

namespace kov {
namespace {

namespace fs = std::filesystem;
using aligntest::Camera;
using aligntest::Mount;

const align::AlignSite kNorth{140.25778, 37.72, 1580};
const align::AlignSite kSouth{151.2, -33.87, 40};
constexpr double kT0 = 1798203600;  // 2026-12-25 13:00 UT

class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/kov-align-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~Scratch() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

SolveHints hintsFor(const align::AlignSite& site, double scale) {
  SolveHints h;
  h.scaleArcsecPerPixel = scale;
  h.decDeg = site.latitudeDeg < 0 ? -90 : 90;
  h.radiusDeg = 15;
  h.cpuLimitSeconds = 20;
  return h;
}

struct ChainCase {
  const char* name;
  align::AlignSite site;
  double altErr, azErr;  // arcmin
  double turnDeg;
  double scale;          // arcsec per pixel
  double secondsBetween;
  std::uint32_t seed = 100;  // of the first frame's noise; the second's is the next
};
// The case by its name in test listings (not its bytes).
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class SolvedChain : public ::testing::TestWithParam<ChainCase> {};

// The budget is 0.1'; the frames are made and solved the same way each time, and a careful
// solution keeps them within half of it.
TEST_P(SolvedChain, MeasuresThePlantedErrorWithinHalfATenthOfAnArcminute) {
  const ChainCase& c = GetParam();
  const Mount mount{c.site, c.altErr, c.azErr};
  Camera camera;
  camera.scaleArcsecPerPixel = c.scale;
  const auto stars = aligntest::loadStars(c.site.latitudeDeg < 0);
  Scratch scratch;
  auto solver = makeAstrometrySolver();
  std::vector<SolvedFrame> frames;
  const double turns[2] = {0, c.turnDeg};
  for (int k = 0; k < 2; ++k) {
    const std::string path = scratch.file("frame-" + std::to_string(k) + ".fits");
    ASSERT_TRUE(aligntest::writeFits(aligntest::renderFrame(stars, mount, camera, kT0 + c.secondsBetween * k, turns[k], c.seed + k),
                                     path));
    std::string why;
    const auto frame = readFrameFile(path, why);
    ASSERT_TRUE(frame) << why;
    ASSERT_TRUE(frame->timeFromHeader);
    EXPECT_NEAR(frame->unixSeconds, kT0 + c.secondsBetween * k, 0.001);
    frames.push_back(solver->solve(*frame, hintsFor(c.site, c.scale)));
    ASSERT_TRUE(frames.back().solved) << frames.back().reason;
    std::printf("solved %s in %.2f s (%d stars, %d matched, %d hot pixels)\n", path.c_str(), frames.back().solveSeconds,
                frames.back().starsFound, frames.back().starsMatched, frames.back().hotPixels);
  }
  const align::Alignment a = align::measureAlignment(c.site, frames);
  ASSERT_TRUE(a.measured) << a.reason;
  std::printf("planted %+.3f' %+.3f', measured %+.4f' %+.4f' (off by %.2f\" %.2f\"), residual %.2f\"\n", c.altErr,
              c.azErr, a.error.altitudeArcmin, a.error.azimuthArcmin, (a.error.altitudeArcmin - c.altErr) * 60,
              (a.error.azimuthArcmin - c.azErr) * 60, a.residualArcsec);
  EXPECT_NEAR(a.error.altitudeArcmin, c.altErr, 0.05);
  EXPECT_NEAR(a.error.azimuthArcmin, c.azErr, 0.05);
  EXPECT_NEAR(a.largestTurnDeg, std::fabs(c.turnDeg), 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolvedChain,
    ::testing::Values(ChainCase{"north_1arcmin_30deg", kNorth, 1.0, -0.4, 30, 20, 30},
                      ChainCase{"north_5deg_90deg", kNorth, -180, 240, 90, 20, 60},
                      ChainCase{"north_wide_field_45deg", kNorth, 25, 14, -45, 45, 20},
                      ChainCase{"south_2arcmin_60deg", kSouth, -1.5, 2.0, 60, 20, 40},
                      ChainCase{"south_4deg_75deg", kSouth, 150, -200, 75, 30, 90},
                      // Solved with the coarsest index alone, this pair was off by 5.8".
                      ChainCase{"south_small_error_turned_back", {151.20917, -33.86861, 40}, 1.2315755138757736,
                                0.8211897902731896, -46.19635662768707, 20, 20, 17}),
    [](const auto& info) { return std::string(info.param.name); });

// Solves frames rendered with the stars around each field, as kov --align --once does.
std::vector<SolvedFrame> solvedAnywhere(const Mount& mount, const Camera& camera, const std::vector<double>& turns) {
  auto solver = makeAstrometrySolver();
  std::vector<SolvedFrame> frames;
  for (std::size_t k = 0; k < turns.size(); ++k) {
    const double t = kT0 + 30.0 * static_cast<double>(k);
    SolvedFrame f = solver->solve(aligntest::renderFrameAnywhere(mount, camera, t, turns[k], 60 + k),
                                  hintsFor(mount.site, camera.scaleArcsecPerPixel));
    f.unixSeconds = t;
    frames.push_back(f);
  }
  return frames;
}

// A wide field whose lower corners reach below the horizon is not measured as if it were
// right: the fit is refused with what gave it away. Without the check these sets read
// 2.35′/2.41′ and 2.35′/2.37′ where the truth is 2.5′/2.4′.
TEST(QualityGate, RefusesAFieldThatReachesTheHorizon) {
  const Mount mount{{130.84, -12.5, 0}, 2.5, 2.4};
  Camera camera;
  camera.width = 1920;
  camera.height = 1080;
  camera.scaleArcsecPerPixel = 43;
  camera.offAxisDeg = 8;
  camera.rollDeg = 0;
  const std::vector<SolvedFrame> frames = solvedAnywhere(mount, camera, {0, 45, 90});
  for (const SolvedFrame& f : frames) ASSERT_TRUE(f.solved) << f.reason;
  const align::Alignment a = align::measureAlignment(mount.site, frames);
  EXPECT_FALSE(a.measured) << a.error.altitudeArcmin << "' " << a.error.azimuthArcmin << "'";
  EXPECT_NE(a.reason.find("too near the horizon"), std::string::npos) << a.reason;
}

// A pole 9° above the horizon is measured, with a warning that says how high it stands.
TEST(QualityGate, WarnsOfALowPole) {
  const Mount mount{{100.5, 9.0, 0}, -3, 4};
  Camera camera;
  camera.offAxisDeg = -2;  // above the pole
  const align::Alignment a = align::measureAlignment(mount.site, solvedAnywhere(mount, camera, {0, 60}));
  ASSERT_TRUE(a.measured) << a.reason;
  EXPECT_NEAR(a.error.altitudeArcmin, -3, 0.1);
  EXPECT_NEAR(a.error.azimuthArcmin, 4, 0.1);
  ASSERT_EQ(a.warnings.size(), 1u);
  EXPECT_NE(a.warnings[0].find("the pole is only 9."), std::string::npos) << a.warnings[0];
}

// Few stars (about 40 a frame) among 250 hot pixels: without the hot pixels set aside
// these frames did not solve within the time limit; with order-3 distortion fitted to so
// few stars they were off by up to 0.12'.
TEST(HotPixelFrames, SolveAndMeasureWithinAFewHundredthsOfAnArcminute) {
  const Mount mount{kNorth, 1.2, 0.8};
  Camera camera;
  camera.hotPixels = 250;
  camera.zeroPointMag = 8.5;
  const auto stars = aligntest::loadStars(false);
  auto solver = makeAstrometrySolver();
  std::vector<SolvedFrame> frames;
  for (const double turn : {0.0, 60.0}) {
    SolvedFrame f = solver->solve(aligntest::renderFrame(stars, mount, camera, kT0 + turn, turn, 17 + frames.size()),
                                  hintsFor(kNorth, 20));
    ASSERT_TRUE(f.solved) << f.reason;
    EXPECT_GE(f.hotPixels, 240);
    EXPECT_LT(f.starsFound, 60);
    f.unixSeconds = kT0 + turn;
    frames.push_back(f);
  }
  const align::Alignment a = align::measureAlignment(kNorth, frames);
  ASSERT_TRUE(a.measured) << a.reason;
  EXPECT_NEAR(a.error.altitudeArcmin, 1.2, 0.05);
  EXPECT_NEAR(a.error.azimuthArcmin, 0.8, 0.05);
}

// The camera anywhere in the sky, 30° to 70° from the pole: the first frame found over the
// whole sky, the next near it. Within 0.1′ of the planted error, with an uncertainty that
// owns up to what is left; a narrow field far from the axis turned a little is loose, and
// says so.
struct FarCase {
  const char* name;
  bool south;
  double offAxisDeg;  // negative: towards the zenith
  double scale;       // arcsec per pixel: 1280 x 960 pixels make fields of 5° to 20°
  double altErr, azErr;
  std::vector<double> turns;
  bool mirrored = false;
  double budgetArcmin = 0.1;  // 0: geometrically weak, only the uncertainty is checked
};
void PrintTo(const FarCase& c, std::ostream* os) { *os << c.name; }

class AnywhereInTheSky : public ::testing::TestWithParam<FarCase> {};

TEST_P(AnywhereInTheSky, MeasuresThePlantedErrorAndItsUncertainty) {
  const FarCase& c = GetParam();
  const Mount mount{c.south ? kSouth : kNorth, c.altErr, c.azErr};
  Camera camera;
  camera.offAxisDeg = c.offAxisDeg;
  camera.scaleArcsecPerPixel = c.scale;
  camera.mirrored = c.mirrored;
  // As kov --align --once hints them: nothing for the first frame, then the last one's place.
  auto solver = makeAstrometrySolver();
  SolveHints hints = hintsFor(mount.site, c.scale);
  hints.hasPosition = false;
  std::vector<SolvedFrame> frames;
  for (std::size_t k = 0; k < c.turns.size(); ++k) {
    const double t = kT0 + 30.0 * static_cast<double>(k);
    SolvedFrame f = solver->solve(aligntest::renderFrameAnywhere(mount, camera, t, c.turns[k], 80 + k), hints);
    ASSERT_TRUE(f.solved) << f.reason;
    f.unixSeconds = t;
    double ra = 0, dec = 0;
    align::raDecOf(align::pixelToSky(f.wcs, 640.5, 480.5), ra, dec);
    hints.hasPosition = true;
    hints.raDeg = ra;
    hints.decDeg = dec;
    hints.radiusDeg = std::min(89.0, 2 * (90 - std::fabs(dec)) + 20);
    frames.push_back(f);
  }
  const align::Alignment a = align::measureAlignment(mount.site, frames);
  ASSERT_TRUE(a.measured) << a.reason;
  const double off = std::hypot(a.error.altitudeArcmin - c.altErr, a.error.azimuthArcmin - c.azErr);
  std::printf("%s: off by %.4f', uncertainty %.4f', residual %.2f\"\n", c.name, off, a.uncertaintyArcmin, a.residualArcsec);
  if (c.budgetArcmin > 0) {
    EXPECT_LT(off, c.budgetArcmin);
  } else {
    EXPECT_GT(a.uncertaintyArcmin, 0.1);
    EXPECT_FALSE(align::largerTurnAdvice(a, 0.1).empty());
  }
  EXPECT_LT(off, 3 * a.uncertaintyArcmin + 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnywhereInTheSky,
    ::testing::Values(FarCase{"north_30deg_7deg_field", false, -30, 20, 3, -2, {0, 60}},
                      FarCase{"north_50deg_20deg_field", false, -50, 56, -4, 2.5, {0, 45}},
                      FarCase{"north_45deg_three_frames", false, -45, 30, -1, 2, {0, 40, 80}},
                      FarCase{"south_70deg_14deg_field", true, -70, 40, 1, -1, {0, 75}},
                      FarCase{"south_50deg_20deg_field_turned_back", true, -50, 56, -2, -2, {0, -45}},
                      FarCase{"south_40deg_mirrored", true, -40, 30, 2, 1, {0, -60}, true},
                      FarCase{"north_75deg_5deg_field_small_turn", false, -75, 14, 2, -2, {10, 40}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The live steps: two positions give the axis, then a frame after the knobs were turned
// carries the axis with the mount; both hemispheres.
TEST(AlignSessionLive, FollowsTheKnobsFromFrameToFrame) {
  for (const align::AlignSite& site : {kNorth, kSouth}) {
    Mount mount{site, 40, -25};
    Camera camera;
    const auto stars = aligntest::loadStars(site.latitudeDeg < 0);
    auto solver = makeAstrometrySolver();
    align::AlignSession session(site, true);
    auto solve = [&](double t, double turn, std::uint32_t seed) {
      SolvedFrame f = solver->solve(aligntest::renderFrame(stars, mount, camera, t, turn, seed), hintsFor(site, 20));
      f.unixSeconds = t;
      return f;
    };
    session.add(solve(kT0, 0, 1));
    EXPECT_EQ(session.step(), 2);
    session.add(solve(kT0 + 30, 70, 2));
    ASSERT_EQ(session.step(), 3) << session.note();
    EXPECT_NEAR(session.alignment()->error.altitudeArcmin, 40, 0.1);
    // The knobs turned: 30' down, 20' of azimuth; the RA axis stays where it was.
    mount.altitudeKnobArcmin = -30;
    mount.azimuthKnobArcmin = 20;
    const align::AlignmentError truth =
        align::errorAgainstPole(aligntest::plantedAxis(mount, kT0 + 60), align::Horizon(site, kT0 + 60).pole());
    session.add(solve(kT0 + 60, 70, 3));
    ASSERT_TRUE(session.alignment());
    std::printf("after the knobs: truth %+.3f' %+.3f', measured %+.4f' %+.4f'\n", truth.altitudeArcmin,
                truth.azimuthArcmin, session.alignment()->error.altitudeArcmin, session.alignment()->error.azimuthArcmin);
    EXPECT_NEAR(truth.altitudeArcmin, 10, 0.5);
    EXPECT_NEAR(truth.azimuthArcmin, -25 + 20 * std::cos(std::fabs(site.latitudeDeg) * M_PI / 180), 0.5);
    EXPECT_NEAR(session.alignment()->error.altitudeArcmin, truth.altitudeArcmin, 0.1);
    EXPECT_NEAR(session.alignment()->error.azimuthArcmin, truth.azimuthArcmin, 0.1);
  }
}

// The knobs measured as the live screen does it: the error from the frame before a turn
// and from the one after; one turn back gives the backlash.
TEST(AlignSessionLive, CalibratesTheKnobsFromTheFramesBeforeAndAfterATurn) {
  Mount mount{kNorth, 20, -10};
  Camera camera;
  const auto stars = aligntest::loadStars(false);
  auto solver = makeAstrometrySolver();
  align::AlignSession session(kNorth, true);
  align::KnobCalibration calibration;
  double t = kT0;
  std::uint32_t seed = 60;
  auto frame = [&] {
    SolvedFrame f = solver->solve(aligntest::renderFrame(stars, mount, camera, t, 70, seed++), hintsFor(kNorth, 20));
    f.unixSeconds = t;
    t += 20;
    session.add(f);
    ASSERT_TRUE(f.solved) << f.reason;
    if (session.step() == 3) calibration.frame(session.alignment()->error);
  };
  {
    SolvedFrame first = solver->solve(aligntest::renderFrame(stars, mount, camera, t, 0, seed++), hintsFor(kNorth, 20));
    first.unixSeconds = t;
    t += 20;
    session.add(first);
  }
  frame();
  ASSERT_EQ(session.step(), 3) << session.note();
  // The user's knobs: a clockwise turn of the altitude knob lowers the axis by 9', one of
  // the azimuth knob moves it 6' of azimuth error east; the altitude knob has 1.5' of backlash.
  const double azimuthPerTurn = 6 / std::cos(kNorth.latitudeDeg * M_PI / 180);
  calibration.next();
  frame();
  calibration.turned(0);
  mount.altitudeKnobArcmin -= 9;
  frame();
  ASSERT_TRUE(calibration.altitude());
  EXPECT_NEAR(calibration.altitude()->arcminPerTurn, -9, 0.1);
  calibration.next();
  calibration.turned(0);
  mount.azimuthKnobArcmin += azimuthPerTurn;
  frame();
  ASSERT_TRUE(calibration.azimuth());
  EXPECT_NEAR(calibration.azimuth()->arcminPerTurn, 6, 0.1);
  calibration.next();
  calibration.turned(0);
  mount.altitudeKnobArcmin += 9 - 1.5;
  frame();
  ASSERT_TRUE(calibration.backlashArcmin());
  EXPECT_NEAR(*calibration.backlashArcmin(), 1.5, 0.1);
  std::printf("knobs measured: %+.3f' %+.3f' a turn, backlash %.3f'\n", calibration.altitude()->arcminPerTurn,
              calibration.azimuth()->arcminPerTurn, *calibration.backlashArcmin());
}

TEST(SolveFailure, EachFrameThatDoesNotSolveSaysWhy) {
  Scratch scratch;
  Camera camera;
  const Mount mount{kNorth, 10, 10};
  auto stars = aligntest::loadStars(false);
  const FrameImage good = aligntest::renderFrame(stars, mount, camera, kT0, 0, 7);
  // Every solve makes its scratch folder here, to be found removed at the end.
  AstrometrySettings settings;
  settings.scratchParent = scratch.path();

  // Clouds: only the brightest few stars come through.
  std::vector<aligntest::CatalogueStar> bright;
  for (const auto& s : stars)
    if (s.mag < 5.0) bright.push_back(s);
  const FrameImage clouds = aligntest::renderFrame(bright, mount, camera, kT0, 0, 8);
  const SolvedFrame cloudy = makeAstrometrySolver(settings)->solve(clouds, hintsFor(kNorth, 20));
  EXPECT_FALSE(cloudy.solved);
  EXPECT_NE(cloudy.reason.find("too few stars"), std::string::npos) << cloudy.reason;
  EXPECT_NE(cloudy.reason.find("hot pixels set aside"), std::string::npos) << cloudy.reason;

  // No solver installed: the Debian package is named.
  AstrometrySettings missing = settings;
  missing.program = "kov-no-such-solve-field";
  const SolvedFrame notInstalled = makeAstrometrySolver(missing)->solve(good, hintsFor(kNorth, 20));
  EXPECT_FALSE(notInstalled.solved);
  EXPECT_NE(notInstalled.reason.find("Debian package astrometry.net"), std::string::npos) << notInstalled.reason;

  // A solver that ends without a solution file: ended by itself, or failed with a status.
  for (const auto& [script, said] : {std::pair<std::string, std::string>{"exit 0", "ended without a solution and without a star list"},
                                     {"echo cannot convert the image; exit 3", "failed (status 3): cannot convert the image"}}) {
    const std::string fake = scratch.file("fake-solve-field");
    std::ofstream(fake) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(fake, fs::perms::owner_all);
    AstrometrySettings faked = settings;
    faked.program = fake;
    const SolvedFrame ended = makeAstrometrySolver(faked)->solve(good, hintsFor(kNorth, 20));
    EXPECT_FALSE(ended.solved);
    EXPECT_NE(ended.reason.find(said), std::string::npos) << ended.reason;
    fs::remove(fake);
  }

  // No index files where the configuration looks.
  const std::string config = scratch.file("empty.cfg");
  fs::create_directory(scratch.file("no-index"));
  std::ofstream(config) << "add_path " << scratch.file("no-index") << "\nautoindex\n";
  AstrometrySettings noIndex = settings;
  noIndex.configFile = config;
  const SolvedFrame unindexed = makeAstrometrySolver(noIndex)->solve(good, hintsFor(kNorth, 20));
  EXPECT_FALSE(unindexed.solved);
  EXPECT_NE(unindexed.reason.find("astrometry-data-tycho2-10-19"), std::string::npos) << unindexed.reason;

  // A scale that no installed index serves (a field of 5').
  const SolvedFrame tiny = makeAstrometrySolver(settings)->solve(good, hintsFor(kNorth, 0.3));
  EXPECT_FALSE(tiny.solved);
  EXPECT_NE(tiny.reason.find("no index file for a field"), std::string::npos) << tiny.reason;

  // The scratch folders are gone afterwards.
  for (const auto& entry : fs::directory_iterator(scratch.path()))
    EXPECT_EQ(entry.path().filename().string().rfind("kov-solve-", 0), std::string::npos) << entry.path();
}

// kov --align --once --json as a user runs it: status 0 and the error; one frame: status 1.
TEST(AlignReadOut, PrintsTheErrorAsJsonAndFailsWithTooFewFrames) {
  Scratch scratch;
  Camera camera;
  const Mount mount{kNorth, -7.5, 3.25};
  const auto stars = aligntest::loadStars(false);
  for (int k = 0; k < 2; ++k)
    ASSERT_TRUE(aligntest::writeFits(aligntest::renderFrame(stars, mount, camera, kT0 + 30 * k, 50.0 * k, 40 + k),
                                     scratch.file("f" + std::to_string(k) + ".fits")));
  const std::string kov = std::string(KOV_BINARY_DIR) + "/kov";
  auto run = [&](const std::string& args, std::string& out) {
    const std::string outFile = scratch.file("out.txt");
    const int status = std::system((kov + " " + args + " >" + outFile + " 2>" + scratch.file("err.txt")).c_str());
    std::ifstream in(outFile);
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // A file that declares 10^10 pixels in 2880 bytes is refused with its reason, and the
  // frames after it are measured.
  {
    std::string header;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                   16",
                             "NAXIS   =                    2", "NAXIS1  =               100000",
                             "NAXIS2  =               100000", "END"})
      header += std::string(card) + std::string(80 - std::string(card).size(), ' ');
    std::ofstream(scratch.file("huge.fits"), std::ios::binary) << header << std::string(2880 - header.size(), ' ');
  }
  std::string out;
  ASSERT_EQ(run("--align --once --json --camera-scale=20 " + scratch.file("huge.fits") + " " + scratch.file("f0.fits") +
                    " " + scratch.file("f1.fits"),
                out),
            0)
      << out;
  EXPECT_NE(out.find("more than the 120 megapixels kov takes"), std::string::npos) << out;
  auto value = [&](const std::string& key) {
    const std::size_t at = out.find("\"" + key + "\": ");
    EXPECT_NE(at, std::string::npos) << key;
    return at == std::string::npos ? NAN : std::atof(out.c_str() + at + key.size() + 4);
  };
  EXPECT_NEAR(value("altitudeErrorArcmin"), -7.5, 0.1);
  EXPECT_NEAR(value("azimuthErrorArcmin"), 3.25, 0.1);
  EXPECT_NEAR(value("totalErrorArcmin"), std::hypot(7.5, 3.25), 0.1);
  // The catalogue place seen on the axis at the reference instant (the latest frame's).
  double ra = 0, dec = 0;
  align::raDecOf(align::Horizon(kNorth, kT0 + 30).icrsOf(aligntest::plantedAxis(mount, kT0 + 30)), ra, dec);
  EXPECT_NEAR(value("axisDecDeg"), dec, 0.1 / 60);
  EXPECT_NEAR(std::remainder(value("axisRaDeg") - ra, 360.0) * std::cos(dec * M_PI / 180), 0, 0.1 / 60);
  EXPECT_NE(out.find("\"altitude\": \"raise 7.5′\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"azimuth\": \"move west 3.3′\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"timeFrom\": \"DATE-OBS\""), std::string::npos);

  // The same frames with the knobs, a target, the true pole and the night's air: the turns
  // from the errors, the target met or not, the error moved by the refraction left out.
  const double altitude = value("altitudeErrorArcmin"), azimuth = value("azimuthErrorArcmin");
  ASSERT_EQ(run("--align --once --json --camera-scale=20 --altitude-knob=-6 --azimuth-knob=4 --target=10 --pole=true "
                "--pressure=900 --temperature=0 " +
                    scratch.file("f0.fits") + " " + scratch.file("f1.fits"),
                out),
            0)
      << out;
  EXPECT_NEAR(value("altitudeKnobTurns"), value("altitudeErrorArcmin") / 6, 0.001);
  EXPECT_NEAR(value("azimuthKnobTurns"), -value("azimuthErrorArcmin") / 4, 0.001);
  EXPECT_NE(out.find("\"withinTarget\": true"), std::string::npos) << out;
  EXPECT_NE(out.find("\"pole\": \"true\", \"pressureHpa\": 900.0, \"temperatureC\": 0.0"), std::string::npos) << out;
  // The true pole is below the refracted one by the refraction at about 37.7°: some 1.1'
  // in 900 hPa at 0 °C; the axis seen through that air moves by far less.
  EXPECT_NEAR(value("altitudeErrorArcmin") - altitude, 1.1, 0.15);
  EXPECT_NEAR(value("azimuthErrorArcmin"), azimuth, 0.01);

  EXPECT_EQ(run("--align --once --json --camera-scale=20 " + scratch.file("f0.fits"), out), 1);
  EXPECT_NE(out.find("\"measured\": false"), std::string::npos) << out;
  EXPECT_NE(out.find("only one frame solved"), std::string::npos) << out;
}

}  // namespace
}  // namespace kov
