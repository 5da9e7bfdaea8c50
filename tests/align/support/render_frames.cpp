// Renders synthetic frames of a mount with a planted polar-axis error, for trying
// `kov --align` by hand:
//   render_frames OUTDIR north|south ALT_ERR_ARCMIN AZ_ERR_ARCMIN TURN_DEG... [--time=UNIX]
// The site is the built-in default site's, or for south Sydney of data/world.obs; frames are
// written as OUTDIR/frame-N.fits, 20 s apart, each with DATE-OBS.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/SyntheticSky.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s OUTDIR north|south ALT_ERR AZ_ERR TURN... [--time=UNIX] [--scale=ARCSEC]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const bool south = std::string(argv[2]) == "south";
  kov::aligntest::Mount mount;
  mount.site = south ? kov::align::AlignSite{151.20917, -33.86861, 40} : kov::align::AlignSite{140.25778, 37.72, 1580};
  mount.altitudeErrorArcmin = std::atof(argv[3]);
  mount.azimuthErrorArcmin = std::atof(argv[4]);
  double t = 1798203600;  // 2026-12-26 13:00 UT
  kov::aligntest::Camera camera;
  std::vector<double> turns;
  for (int i = 5; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--time=", 0) == 0) t = std::atof(a.c_str() + 7);
    else if (a.rfind("--scale=", 0) == 0) camera.scaleArcsecPerPixel = std::atof(a.c_str() + 8);
    else turns.push_back(std::atof(a.c_str()));
  }
  const auto stars = kov::aligntest::loadStars(south);
  for (std::size_t k = 0; k < turns.size(); ++k) {
    const auto frame = kov::aligntest::renderFrame(stars, mount, camera, t + 20.0 * k, turns[k], 17 + k);
    const std::string path = out + "/frame-" + std::to_string(k + 1) + ".fits";
    if (!kov::aligntest::writeFits(frame, path)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
