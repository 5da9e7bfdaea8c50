// The alignment's long options: values read, the scale from focal length and pixel size,
// and the combinations that cannot be used refused with one line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/AlignMode.h"
#include "control/LongOptions.h"

namespace kov {
namespace {

LongOptions take(std::vector<std::string> args) { return takeLongOptions(args); }

TEST(AlignOptions, ReadsTheCameraAndTheScale) {
  const LongOptions o = take({"--align", "--camera=indi:pi.local:7624/ZWO CCD", "--exposure=2.5", "--gain=120",
                              "--focal-length=50", "--pixel-size=3.75", "--solve-time=8"});
  EXPECT_TRUE(o.align.on);
  EXPECT_EQ(o.align.camera, "indi:pi.local:7624/ZWO CCD");
  EXPECT_DOUBLE_EQ(*o.align.exposureSeconds, 2.5);
  EXPECT_DOUBLE_EQ(*o.align.gain, 120);
  EXPECT_NEAR(o.align.scale(), 15.47, 0.01);
  EXPECT_DOUBLE_EQ(o.align.solveSeconds, 8);
  // --camera-scale wins over the pair.
  EXPECT_DOUBLE_EQ(take({"--align", "--camera-scale=20", "--focal-length=50", "--pixel-size=3.75"}).align.scale(), 20);
  EXPECT_TRUE(take({"--align", "--json"}).readOut());
}

TEST(AlignOptions, ReadsTheKnobsThePoleAndTheAir) {
  const LongOptions o = take({"--align", "--altitude-knob=-12.5", "--azimuth-knob=8", "--backlash=1.5", "--target=0.8",
                              "--pole=true", "--pressure=850", "--temperature=-7.5"});
  EXPECT_DOUBLE_EQ(o.align.altitudeKnobArcmin, -12.5);
  EXPECT_DOUBLE_EQ(o.align.azimuthKnobArcmin, 8);
  EXPECT_DOUBLE_EQ(o.align.backlashArcmin, 1.5);
  EXPECT_DOUBLE_EQ(*o.align.target(), 0.8);
  EXPECT_TRUE(o.align.truePole);
  EXPECT_DOUBLE_EQ(*o.pressureHpa, 850);
  EXPECT_DOUBLE_EQ(*o.temperatureC, -7.5);
  const LongOptions plain = take({"--align"});
  EXPECT_FALSE(plain.align.target() || plain.pressureHpa || plain.temperatureC || plain.align.truePole);
  // Each alone, as a kov.conf line is read: none needs another.
  for (const char* line : {"--altitude-knob=3", "--backlash=0", "--pole=refracted", "--pressure=1013", "--imaging=400,3.76,180"})
    EXPECT_NO_THROW(take({line})) << line;
}

// The target of an imaging plan: half a pixel of drift, e * w * T <= p / 2.
TEST(AlignOptions, TheImagingPlanGivesTheWorkedTargets) {
  struct {
    const char* plan;
    double targetArcmin;
  } cases[] = {
      // 400 mm, 3.76 um: 1.9389"/px; half of it over 180 s of 7.292115e-5 rad/s: 73.86" = 1.231'.
      {"--imaging=400,3.76,180", 1.2310},
      // 1000 mm, 5.4 um, 600 s: 1.1138"/px, 12.728" = 0.2121'.
      {"--imaging=1000,5.4,600,45", 0.2121},
      // A lens: 50 mm, 4.3 um, 30 s: 17.739"/px, 4054.3" = 67.572'.
      {"--imaging=50,4.3,30,-80", 67.572},
  };
  for (const auto& c : cases) {
    const LongOptions o = take({"--align", c.plan});
    ASSERT_TRUE(o.align.target()) << c.plan;
    EXPECT_NEAR(*o.align.target(), c.targetArcmin, 0.0005) << c.plan;
  }
  EXPECT_DOUBLE_EQ(*take({"--imaging=400,3.76,180,89.5"}).align.imaging->declinationDeg, 89.5);
}

TEST(AlignOptions, RefusesWhatCannotBeUsed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--align", "--camera-scale=abc"}, {"--align", "--camera-scale=0"}, {"--align", "--camera-scale=-3"},
      {"--align", "--focal-length=50"},  {"--camera-scale=20"},           {"--camera=/dev/video0"},
      {"--align=yes"},                   {"--align", "--table=2026-12-21 18:00,2026-12-21 19:00,10"},
      {"--align", "--exposure="},        {"--align", "--solve-time=nan"},
      {"--altitude-knob=0"},             {"--azimuth-knob=abc"},             {"--altitude-knob=900"},
      {"--backlash=-1"},                 {"--target=0"},                     {"--pole=apparent"},
      {"--pressure=0"},                  {"--pressure=2000"},                {"--temperature=100"},
      {"--imaging=400,3.76"},            {"--imaging=400,3.76,180,95"},      {"--imaging=400,,180"},
      {"--imaging=400,3.76,180,10,5"},   {"--target=1", "--imaging=400,3.76,180"},
  };
  for (const auto& args : bad) EXPECT_THROW(take(args), LongOptionError) << args.back();
}

TEST(AlignOptions, ReadsTheMountAndItsTurn) {
  const LongOptions o = take({"--align", "--camera=indi", "--mount=indi:pi.local/EQ6", "--ra-turn=-45.5"});
  EXPECT_EQ(o.align.mount, "indi:pi.local/EQ6");
  EXPECT_DOUBLE_EQ(o.align.raTurnDeg, -45.5);
  EXPECT_DOUBLE_EQ(take({"--align", "--camera=indi", "--mount=indi"}).align.raTurnDeg, 60);
  EXPECT_DOUBLE_EQ(take({"--align", "--camera=indi", "--mount=indi", "--ra-turn=-120"}).align.raTurnDeg, -120);
  const std::vector<std::vector<std::string>> bad = {
      {"--align", "--camera=indi", "--mount=indi", "--ra-turn=0"},
      {"--align", "--camera=indi", "--mount=indi", "--ra-turn=120.5"},
      {"--align", "--camera=indi", "--mount=indi", "--ra-turn=-121"},
      {"--align", "--camera=indi", "--mount=indi", "--ra-turn=60deg"},
      {"--align", "--camera=indi", "--mount=indi", "--ra-turn="},
      {"--align", "--mount=indi", "frame.fits"},        // frames from files: nothing to turn between
      {"--align", "--camera=indi", "--ra-turn=30"},     // a turn without a mount
  };
  for (const auto& args : bad) EXPECT_THROW(take(args), LongOptionError) << args[2] << " " << args.back();
}

TEST(AlignOptions, TakesTheFramesOutOfTheArguments) {
  std::vector<std::string> args = {"-s3", KOV_SOURCE_DIR "/README.md", "/no/such/frame.FITS", "-fworld.obs", "/d"};
  const std::vector<std::string> frames = takeFrameFiles(args);
  // A missing frame stays a frame (it is reported as one that cannot be read).
  EXPECT_EQ(frames, (std::vector<std::string>{KOV_SOURCE_DIR "/README.md", "/no/such/frame.FITS"}));
  EXPECT_EQ(args, (std::vector<std::string>{"-s3", "-fworld.obs", "/d"}));
}

}  // namespace
}  // namespace kov
