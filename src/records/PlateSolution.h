#pragma once
// A frame after the plate solver: its instant, whether it solved, and the solution as the
// gnomonic (TAN) projection with the polynomial distortion (SIP) that the solver fitted.
#include <string>

namespace kov {

constexpr int kSipMaxOrder = 9;

struct Wcs {
  double crpix[2] = {0, 0};            // reference pixel, FITS convention (the first pixel's centre is 1)
  double crval[2] = {0, 0};            // RA, Dec (ICRS) of the reference point, degrees
  double cd[2][2] = {{1, 0}, {0, 1}};  // degrees per pixel
  int sipOrderA = 0, sipOrderB = 0;    // 0: no distortion
  double sipA[kSipMaxOrder + 1][kSipMaxOrder + 1]{};  // [p][q]: coefficient of u^p v^q, pixels
  double sipB[kSipMaxOrder + 1][kSipMaxOrder + 1]{};
  int width = 0, height = 0;           // pixels
};

struct SolvedFrame {
  std::string name;          // the file, or the camera's frame number
  double unixSeconds = 0;    // the instant of the exposure (UTC, seconds since 1970-01-01)
  bool solved = false;
  std::string reason;        // why it did not solve
  Wcs wcs;
  int starsFound = -1;       // what the star extraction found; -1: not told
  int hotPixels = -1;        // pixels set aside as hot before the solve; -1: not told
  int starsMatched = -1;     // the stars the solution matched to the catalogue; -1: not told
  double solveSeconds = 0;   // wall-clock time of the solve, seconds
};

}  // namespace kov
