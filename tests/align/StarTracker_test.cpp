// Frames followed between plate solutions: stars found and centroided (hot pixels left
// out), matched to a solved frame's through a turn and a shift, and the frame's solution
// fitted to them, against a frame whose true solution is known.
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "align/StarTracker.h"

namespace kov::align {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Spot {
  double x, y, flux;
};

// A frame of Gaussian stars (FWHM 2.5 pixels) over a background of 500 with noise, and
// hot pixels.
FrameImage frameOf(const std::vector<Spot>& spots, int hotPixels, unsigned seed, int w = 640, int h = 480) {
  FrameImage f;
  f.width = w, f.height = h;
  f.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, 10);
  for (auto& p : f.pixels) p = static_cast<float>(500 + noise(rng));
  const double s = 2.5 / 2.3548;
  for (const Spot& spot : spots)
    for (int y = std::max(0, int(spot.y) - 8); y < std::min(h, int(spot.y) + 9); ++y)
      for (int x = std::max(0, int(spot.x) - 8); x < std::min(w, int(spot.x) + 9); ++x) {
        const double dx = x + 1 - spot.x, dy = y + 1 - spot.y;  // FITS pixel centres
        f.pixels[static_cast<std::size_t>(y) * w + x] +=
            static_cast<float>(spot.flux / (2 * kPi * s * s) * std::exp(-(dx * dx + dy * dy) / (2 * s * s)));
      }
  std::uniform_int_distribution<int> where(0, w * h - 1);
  for (int k = 0; k < hotPixels; ++k) f.pixels[static_cast<std::size_t>(where(rng))] = 65535;
  f.width = w;
  return f;
}

// Stars at least 12 pixels apart, from 2,000 to 20,000 counts.
std::vector<Spot> randomSpots(int n, unsigned seed, int w = 640, int h = 480) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(20, w - 20), y(20, h - 20), mag(0, 2.5);
  std::vector<Spot> spots;
  while (static_cast<int>(spots.size()) < n) {
    const Spot s{x(rng), y(rng), 20000 * std::pow(10, -0.4 * mag(rng))};
    if (std::none_of(spots.begin(), spots.end(), [&](const Spot& o) { return std::hypot(o.x - s.x, o.y - s.y) < 12; }))
      spots.push_back(s);
  }
  return spots;
}

Wcs referenceWcs() {
  Wcs w;
  w.crpix[0] = 320.5, w.crpix[1] = 240.5;
  w.crval[0] = 40, w.crval[1] = 88.5;
  const double scale = 20.0 / 3600, roll = 25 * kPi / 180;
  w.cd[0][0] = -scale * std::cos(roll), w.cd[0][1] = scale * std::sin(roll);
  w.cd[1][0] = scale * std::sin(roll), w.cd[1][1] = scale * std::cos(roll);
  w.width = 640, w.height = 480;
  return w;
}

double separationArcsec(const Vector3& a, const Vector3& b) {
  const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::acos(std::min(1.0, c)) * 180 / kPi * 3600;
}

TEST(FindStars, CentroidsTheStarsAndLeavesOutHotPixels) {
  const std::vector<Spot> spots = randomSpots(40, 3);
  const std::vector<Star> stars = findStars(frameOf(spots, 200, 4));
  EXPECT_EQ(stars.size(), spots.size());  // no hot pixel among them
  for (std::size_t k = 1; k < stars.size(); ++k) EXPECT_GE(stars[k - 1].flux, stars[k].flux);
  double worst = 0;
  for (const Star& s : stars) {
    double nearest = 1e9;
    for (const Spot& p : spots) nearest = std::min(nearest, std::hypot(p.x - s.x, p.y - s.y));
    worst = std::max(worst, nearest);
  }
  EXPECT_LT(worst, 0.1);
}

TEST(StarTracker, FollowsATurnAndAShiftToTheTrueSolution) {
  const Wcs a = referenceWcs();
  const std::vector<Spot> spots = randomSpots(60, 5);
  StarTracker tracker;
  tracker.setReference(frameOf(spots, 50, 6), a);
  // The camera moved: a turn of 0.4° about the frame's middle and a shift of (14, -9) pixels.
  struct Case {
    double turnDeg, dx, dy;
  } cases[] = {{0.4, 14, -9}, {-0.2, -30, 22}, {0, 0, 0}};
  for (const Case& c : cases) {
    const double ct = std::cos(c.turnDeg * kPi / 180), st = std::sin(c.turnDeg * kPi / 180);
    auto moved = [&](double x, double y) {
      const double u = x - 320.5, v = y - 240.5;
      return std::pair{320.5 + ct * u - st * v + c.dx, 240.5 + st * u + ct * v + c.dy};
    };
    std::vector<Spot> seen;
    for (const Spot& s : spots) {
      const auto [x, y] = moved(s.x, s.y);
      if (x > 10 && x < 630 && y > 10 && y < 470) seen.push_back({x, y, s.flux});
    }
    const TrackedFrame t = tracker.track(frameOf(seen, 50, 7));
    ASSERT_TRUE(t.tracked) << t.reason;
    EXPECT_GE(t.matched, static_cast<int>(seen.size()) - 2);
    EXPECT_LT(t.residualPixels, 0.1);
    // Every corner where the true solution has it (the reference's pixel, moved), within 3"
    // (0.15 pixel at 20"/pixel): the faintest stars' centroids are good to about 0.07 pixel.
    for (const auto& [x, y] : {std::pair{1.0, 1.0}, {640.0, 1.0}, {1.0, 480.0}, {640.0, 480.0}, {320.0, 240.0}}) {
      const double u = x - c.dx - 320.5, v = y - c.dy - 240.5;  // back through the shift, then the turn
      const Vector3 truth = pixelToSky(a, 320.5 + ct * u + st * v, 240.5 - st * u + ct * v);
      EXPECT_LT(separationArcsec(pixelToSky(t.wcs, x, y), truth), 3.0) << c.turnDeg << " at " << x << "," << y;
    }
  }
}

TEST(StarTracker, RefusesAFrameItCannotFollow) {
  StarTracker tracker;
  EXPECT_FALSE(tracker.track(frameOf(randomSpots(60, 5), 0, 6)).tracked);  // nothing solved yet
  tracker.setReference(frameOf(randomSpots(60, 5), 0, 6), referenceWcs());
  const TrackedFrame other = tracker.track(frameOf(randomSpots(60, 99), 0, 8));  // another part of the sky
  EXPECT_FALSE(other.tracked);
  EXPECT_NE(other.reason.find("matched"), std::string::npos) << other.reason;
  const TrackedFrame cloudy = tracker.track(frameOf(randomSpots(3, 5), 40, 9));
  EXPECT_FALSE(cloudy.tracked);
  EXPECT_NE(cloudy.reason.find("too few stars"), std::string::npos) << cloudy.reason;
}

}  // namespace
}  // namespace kov::align
