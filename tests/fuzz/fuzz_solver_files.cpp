// The files that the plate solver writes back, on any bytes: the solution's header (a
// TAN-SIP WCS) and the star list (a FITS table). A solution with finite numbers, or none;
// a list no longer than the file could hold.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/solver/AstrometrySolver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/kov-fuzz-solver-" + std::to_string(getpid()) + ".fits";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  kov::Wcs wcs;
  std::string why;
  if (kov::readWcsHeader(path, wcs, why)) {
    for (const double v : {wcs.crpix[0], wcs.crpix[1], wcs.crval[0], wcs.crval[1], wcs.cd[0][0], wcs.cd[1][1]})
      if (!std::isfinite(v)) __builtin_trap();
    if (wcs.sipOrderA < 0 || wcs.sipOrderA > kov::kSipMaxOrder || wcs.width < 0) __builtin_trap();
  }
  std::vector<double> xs, ys;
  if (kov::readStarList(path, xs, ys, why) && (xs.size() != ys.size() || xs.size() * 8 > size)) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
