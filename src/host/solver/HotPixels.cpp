#include "host/solver/HotPixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kov {

namespace {

float median(std::vector<float> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

float at(const FrameImage& frame, long x, long y) {
  x = std::clamp(x, 0L, static_cast<long>(frame.width) - 1);
  y = std::clamp(y, 0L, static_cast<long>(frame.height) - 1);
  return frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x)];
}

}  // namespace

SkyLevel skyLevelOf(const FrameImage& frame) {
  std::vector<float> sample;
  for (std::size_t i = 0; i < frame.pixels.size(); i += 97) sample.push_back(frame.pixels[i]);
  if (sample.empty()) return {};
  SkyLevel sky;
  sky.level = median(sample);
  for (float& v : sample) v = std::fabs(v - sky.level);
  sky.noise = std::max(1.4826f * median(sample), 1e-6f);
  return sky;
}

bool spreadsLikeAStar(const FrameImage& frame, const SkyLevel& sky, long x, long y) {
  const float lit = sky.level + 3 * sky.noise;
  // A neighbour beyond the frame's edge is dark: a hot pixel in a corner is no star.
  const auto litAt = [&](long nx, long ny) {
    return nx >= 0 && ny >= 0 && nx < frame.width && ny < frame.height && at(frame, nx, ny) > lit;
  };
  return litAt(x - 1, y) + litAt(x + 1, y) + litAt(x, y - 1) + litAt(x, y + 1) >= 2;
}

int removeHotPixels(FrameImage& frame) {
  if (frame.width < 3 || frame.height < 3) return 0;
  const SkyLevel sky = skyLevelOf(frame);
  const float bright = sky.level + 5 * sky.noise;
  // Found first, replaced afterwards: a replacement must not change what its neighbour sees.
  std::vector<std::pair<std::size_t, float>> hot;
  for (long y = 0; y < frame.height; ++y)
    for (long x = 0; x < frame.width; ++x) {
      if (at(frame, x, y) <= bright || spreadsLikeAStar(frame, sky, x, y)) continue;
      std::vector<float> around;
      for (long dy = -1; dy <= 1; ++dy)
        for (long dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) around.push_back(at(frame, x + dx, y + dy));
      hot.emplace_back(static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x),
                       median(around));
    }
  for (const auto& [index, value] : hot) frame.pixels[index] = value;
  return static_cast<int>(hot.size());
}

}  // namespace kov
