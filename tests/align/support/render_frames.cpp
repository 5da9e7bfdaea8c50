// Renders synthetic frames of a mount with a planted polar-axis error, for trying
// `kov --align` by hand:
//   render_frames OUTDIR north|south ALT_ERR_ARCMIN AZ_ERR_ARCMIN TURN_DEG... [options]
// The site is the built-in default site's, or for south Sydney of data/world.obs; frames are
// written as OUTDIR/frame-N.fits, 20 s apart, each with DATE-OBS; the stars come from the
// solver's Tycho-2 index around each frame's field. Options:
//   --time=UNIX          the first frame's instant (default 2026-12-25 13:00 UT)
//   --scale=ARCSEC       arcseconds per pixel (default 20)
//   --site=LAT,LON[,M]   another site (degrees, north and east positive; metres)
//   --size=WxH           pixels (default 1280x960)
//   --off-axis=DEG       the camera's boresight off the polar axis (default 0.6)
//   --roll=DEG           its roll about the boresight (default 25)
//   --hot=N              hot pixels a frame (default 40)
//   --zero-point=MAG     the magnitude that gives 1000 counts (default 14: fewer stars below)
//   --mirrored           the picture flipped left to right
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/SyntheticSky.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: %s OUTDIR north|south ALT_ERR AZ_ERR TURN... [--time=UNIX] [--scale=ARCSEC] "
                 "[--site=LAT,LON[,M]] [--size=WxH] [--off-axis=DEG] [--roll=DEG] [--hot=N] [--zero-point=MAG] [--mirrored]\n",
                 argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const bool south = std::string(argv[2]) == "south";
  kov::aligntest::Mount mount;
  mount.site = south ? kov::align::AlignSite{151.20917, -33.86861, 40} : kov::align::AlignSite{140.25778, 37.72, 1580};
  mount.altitudeErrorArcmin = std::atof(argv[3]);
  mount.azimuthErrorArcmin = std::atof(argv[4]);
  double t = 1798203600;  // 2026-12-25 13:00 UT
  kov::aligntest::Camera camera;
  std::vector<double> turns;
  auto value = [](const std::string& a) { return a.substr(a.find('=') + 1); };
  for (int i = 5; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--time=", 0) == 0) t = std::atof(value(a).c_str());
    else if (a.rfind("--scale=", 0) == 0) camera.scaleArcsecPerPixel = std::atof(value(a).c_str());
    else if (a.rfind("--site=", 0) == 0) {
      double lat = 0, lon = 0, m = 0;
      if (std::sscanf(value(a).c_str(), "%lf,%lf,%lf", &lat, &lon, &m) < 2) return 2;
      mount.site = {lon, lat, m};
    } else if (a.rfind("--size=", 0) == 0) {
      if (std::sscanf(value(a).c_str(), "%dx%d", &camera.width, &camera.height) != 2) return 2;
    } else if (a.rfind("--off-axis=", 0) == 0) camera.offAxisDeg = std::atof(value(a).c_str());
    else if (a.rfind("--roll=", 0) == 0) camera.rollDeg = std::atof(value(a).c_str());
    else if (a.rfind("--hot=", 0) == 0) camera.hotPixels = std::atoi(value(a).c_str());
    else if (a.rfind("--zero-point=", 0) == 0) camera.zeroPointMag = std::atof(value(a).c_str());
    else if (a == "--mirrored") camera.mirrored = true;
    else turns.push_back(std::atof(a.c_str()));
  }
  for (std::size_t k = 0; k < turns.size(); ++k) {
    // The stars around each frame's field from the solver's own index.
    const auto frame = kov::aligntest::renderFrameAnywhere(mount, camera, t + 20.0 * k, turns[k], 17 + k);
    const std::string path = out + "/frame-" + std::to_string(k + 1) + ".fits";
    if (!kov::aligntest::writeFits(frame, path)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
