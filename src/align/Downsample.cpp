#include "align/Downsample.h"

#include <cmath>

namespace kov::align {

int binningFor(int width, int height, double mostPixels) {
  const double pixels = static_cast<double>(width) * height;
  int k = 1;
  while (pixels / (static_cast<double>(k) * k) > mostPixels) ++k;
  return k;
}

FrameImage binned(const FrameImage& frame, int k) {
  if (k <= 1) return frame;
  FrameImage out;
  out.name = frame.name;
  out.unixSeconds = frame.unixSeconds;
  out.timeFromHeader = frame.timeFromHeader;
  out.width = frame.width / k;
  out.height = frame.height / k;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0.0f);
  const float share = 1.0f / static_cast<float>(k * k);
  for (int y = 0; y < out.height * k; ++y) {
    const float* row = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
    float* to = out.pixels.data() + static_cast<std::size_t>(y / k) * out.width;
    for (int x = 0; x < out.width * k; ++x) to[x / k] += row[x] * share;
  }
  return out;
}

Wcs unbinned(const Wcs& wcs, int k, int width, int height) {
  Wcs out = wcs;
  out.width = width;
  out.height = height;
  if (k <= 1) return out;
  // Binned pixel X (FITS, from 1) is the middle of pixels k(X - 1) + 1 .. kX: x = kX - (k - 1)/2.
  for (int i = 0; i < 2; ++i) out.crpix[i] = k * wcs.crpix[i] - (k - 1) / 2.0;
  for (auto& row : out.cd)
    for (double& c : row) c /= k;
  // Offsets from the reference pixel are k times larger: u + f(u, v) = k (u' + f'(u/k, v/k)).
  for (int p = 0; p <= kSipMaxOrder; ++p)
    for (int q = 0; p + q <= kSipMaxOrder; ++q) {
      const double factor = std::pow(static_cast<double>(k), 1 - p - q);
      out.sipA[p][q] = wcs.sipA[p][q] * factor;
      out.sipB[p][q] = wcs.sipB[p][q] * factor;
    }
  return out;
}

}  // namespace kov::align
