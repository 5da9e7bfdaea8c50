// The alignment's long options: values read, the scale from focal length and pixel size,
// and the combinations that cannot be used refused with one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(AlignOptions, RefusesWhatCannotBeUsed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--align", "--camera-scale=abc"}, {"--align", "--camera-scale=0"}, {"--align", "--camera-scale=-3"},
      {"--align", "--focal-length=50"},  {"--camera-scale=20"},           {"--camera=/dev/video0"},
      {"--align=yes"},                   {"--align", "--table=2026-12-21 18:00,2026-12-21 19:00,10"},
      {"--align", "--exposure="},        {"--align", "--solve-time=nan"},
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
