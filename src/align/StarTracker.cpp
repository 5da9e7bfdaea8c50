#include "align/StarTracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace kov::align {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr int kCell = 64;             // the background's cells, pixels
constexpr int kWindow = 3;            // a star's centroid window: (2k + 1) pixels a side
constexpr double kDetect = 5.0;       // a peak this many sigma over the background
constexpr double kNeighbour = 2.5;    // and at least two neighbours this many
constexpr int kVotingStars = 40;      // the brightest of each frame vote for the shift
constexpr double kVoteCell = 4.0;     // pixels
constexpr double kFirstMatch = 6.0;   // a star within this of its shifted place matches
constexpr double kFinalMatch = 2.0;   // and after the rigid fit within this
constexpr int kFewestMatched = 8;
constexpr double kLeastShare = 0.3;   // of the fewer stars of the two frames
constexpr double kWorstResidual = 1.0;  // pixels

double median(std::vector<float>& v) {
  if (v.empty()) return 0;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

// The background of each cell (the median of a sample of its pixels) and the noise (from
// the median absolute deviation of the whole sample).
struct Background {
  int columns = 0, rows = 0;
  std::vector<double> level;
  double sigma = 1;
  double at(int x, int y) const { return level[static_cast<std::size_t>(y / kCell) * columns + x / kCell]; }
};

Background backgroundOf(const FrameImage& f) {
  Background b;
  b.columns = (f.width + kCell - 1) / kCell;
  b.rows = (f.height + kCell - 1) / kCell;
  b.level.resize(static_cast<std::size_t>(b.columns) * b.rows);
  std::vector<float> deviations, cell;
  for (int cy = 0; cy < b.rows; ++cy)
    for (int cx = 0; cx < b.columns; ++cx) {
      cell.clear();
      for (int y = cy * kCell; y < std::min(f.height, (cy + 1) * kCell); y += 4)
        for (int x = cx * kCell; x < std::min(f.width, (cx + 1) * kCell); x += 4)
          cell.push_back(f.pixels[static_cast<std::size_t>(y) * f.width + x]);
      std::vector<float> copy = cell;
      const double m = median(copy);
      b.level[static_cast<std::size_t>(cy) * b.columns + cx] = m;
      for (float v : cell) deviations.push_back(static_cast<float>(std::fabs(v - m)));
    }
  b.sigma = std::max(1e-6, 1.4826 * median(deviations));
  return b;
}

struct Rigid {
  double cosA = 1, sinA = 0, tx = 0, ty = 0;
  std::pair<double, double> apply(double x, double y) const {
    return {cosA * x - sinA * y + tx, sinA * x + cosA * y + ty};
  }
};

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;  // (reference, frame)

// The pairs whose frame star lies within `reach` of its reference star moved by `t`, each
// star in one pair at most (the nearest first).
Pairs matchWithin(const std::vector<Star>& ref, const std::vector<Star>& stars, const Rigid& t, double reach) {
  std::vector<std::pair<double, std::pair<std::size_t, std::size_t>>> near;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const auto [x, y] = t.apply(ref[i].x, ref[i].y);
    for (std::size_t j = 0; j < stars.size(); ++j) {
      const double d = std::hypot(stars[j].x - x, stars[j].y - y);
      if (d < reach) near.push_back({d, {i, j}});
    }
  }
  std::sort(near.begin(), near.end());
  std::vector<bool> refUsed(ref.size()), starUsed(stars.size());
  Pairs pairs;
  for (const auto& [d, p] : near) {
    if (refUsed[p.first] || starUsed[p.second]) continue;
    refUsed[p.first] = starUsed[p.second] = true;
    pairs.push_back(p);
  }
  return pairs;
}

// The turn and shift that take the reference's stars of the pairs closest to the frame's.
Rigid rigidFit(const std::vector<Star>& ref, const std::vector<Star>& stars, const Pairs& pairs) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  for (const auto& [i, j] : pairs) {
    ax += ref[i].x, ay += ref[i].y, bx += stars[j].x, by += stars[j].y;
  }
  const double n = static_cast<double>(pairs.size());
  ax /= n, ay /= n, bx /= n, by /= n;
  double dotSum = 0, crossSum = 0;
  for (const auto& [i, j] : pairs) {
    const double px = ref[i].x - ax, py = ref[i].y - ay, qx = stars[j].x - bx, qy = stars[j].y - by;
    dotSum += px * qx + py * qy;
    crossSum += px * qy - py * qx;
  }
  const double angle = std::atan2(crossSum, dotSum);
  Rigid t{std::cos(angle), std::sin(angle), 0, 0};
  const auto [rx, ry] = t.apply(ax, ay);
  t.tx = bx - rx;
  t.ty = by - ry;
  return t;
}

double residual(const std::vector<Star>& ref, const std::vector<Star>& stars, const Pairs& pairs, const Rigid& t) {
  double sum = 0;
  for (const auto& [i, j] : pairs) {
    const auto [x, y] = t.apply(ref[i].x, ref[i].y);
    sum += (stars[j].x - x) * (stars[j].x - x) + (stars[j].y - y) * (stars[j].y - y);
  }
  return std::sqrt(sum / static_cast<double>(pairs.size()));
}

// The shift on which most pairs of the brightest stars agree.
Rigid votedShift(const std::vector<Star>& ref, const std::vector<Star>& stars) {
  const std::size_t na = std::min<std::size_t>(ref.size(), kVotingStars);
  const std::size_t nb = std::min<std::size_t>(stars.size(), kVotingStars);
  std::map<std::pair<long, long>, int> votes;
  std::vector<std::pair<double, double>> shifts;
  for (std::size_t i = 0; i < na; ++i)
    for (std::size_t j = 0; j < nb; ++j) {
      const double dx = stars[j].x - ref[i].x, dy = stars[j].y - ref[i].y;
      shifts.push_back({dx, dy});
      ++votes[{std::lround(std::floor(dx / kVoteCell)), std::lround(std::floor(dy / kVoteCell))}];
    }
  std::pair<long, long> best{0, 0};
  int bestCount = -1;
  for (const auto& [cell, count] : votes) {
    int sum = 0;
    for (long u = -1; u <= 1; ++u)
      for (long v = -1; v <= 1; ++v) {
        const auto it = votes.find({cell.first + u, cell.second + v});
        if (it != votes.end()) sum += it->second;
      }
    if (sum > bestCount) bestCount = sum, best = cell;
  }
  double sx = 0, sy = 0;
  int n = 0;
  for (const auto& [dx, dy] : shifts)
    if (std::fabs(dx - (best.first + 0.5) * kVoteCell) <= 1.5 * kVoteCell &&
        std::fabs(dy - (best.second + 0.5) * kVoteCell) <= 1.5 * kVoteCell)
      sx += dx, sy += dy, ++n;
  return n == 0 ? Rigid{} : Rigid{1, 0, sx / n, sy / n};
}

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The tangent plane at (ra, dec): its point, east and north, as pixelToSky has them.
struct Tangent {
  Vector3 r, east, north;
  explicit Tangent(double raDeg, double decDeg) {
    const double a = raDeg * kDegToRad, d = decDeg * kDegToRad;
    r = unitVector(raDeg, decDeg);
    east = {-std::sin(a), std::cos(a), 0};
    north = {-std::sin(d) * std::cos(a), -std::sin(d) * std::sin(a), std::cos(d)};
  }
};

double sip(const double (&c)[kov::kSipMaxOrder + 1][kov::kSipMaxOrder + 1], int order, double u, double v) {
  double sum = 0, up = 1;
  for (int p = 0; p <= order; ++p, up *= u) {
    double vq = 1;
    for (int q = 0; p + q <= order; ++q, vq *= v) sum += c[p][q] * up * vq;
  }
  return sum;
}

// The frame's solution: the reference's distortion and reference pixel (both the optics',
// fixed in the pixels) and its CD matrix turned (and scaled, for the air's refraction) on
// the sky, the turn and the tangent point fitted by least squares to the sky places of
// the matched stars.
bool fitSolution(const Wcs& start, const std::vector<Star>& stars, const std::vector<Vector3>& sky, const Pairs& pairs,
                 Wcs& out) {
  out = start;
  for (int pass = 0; pass < 3; ++pass) {
    const Tangent t(out.crval[0], out.crval[1]);
    std::vector<std::array<double, 4>> rows;  // q (the reference's CD applied), p (the sky), degrees
    for (const auto& [i, j] : pairs) {
      const double s = dot(sky[i], t.r);
      if (s <= 0) return false;
      double u = stars[j].x - start.crpix[0], v = stars[j].y - start.crpix[1];
      const double du = start.sipOrderA > 0 ? sip(start.sipA, start.sipOrderA, u, v) : 0;
      const double dv = start.sipOrderB > 0 ? sip(start.sipB, start.sipOrderB, u, v) : 0;
      u += du, v += dv;
      rows.push_back({start.cd[0][0] * u + start.cd[0][1] * v, start.cd[1][0] * u + start.cd[1][1] * v,
                      dot(sky[i], t.east) / s / kDegToRad, dot(sky[i], t.north) / s / kDegToRad});
    }
    double mq[2] = {0, 0}, mp[2] = {0, 0};
    for (const auto& r : rows) mq[0] += r[0], mq[1] += r[1], mp[0] += r[2], mp[1] += r[3];
    const double n = static_cast<double>(rows.size());
    for (int k = 0; k < 2; ++k) mq[k] /= n, mp[k] /= n;
    double qq = 0, qp = 0, qxp = 0;
    for (const auto& r : rows) {
      const double q1 = r[0] - mq[0], q2 = r[1] - mq[1], p1 = r[2] - mp[0], p2 = r[3] - mp[1];
      qq += q1 * q1 + q2 * q2;
      qp += q1 * p1 + q2 * p2;
      qxp += q1 * p2 - q2 * p1;
    }
    if (qq <= 0) return false;
    const double a = qp / qq, b = qxp / qq;
    // p = M q + c with M = [a -b; b a].
    const double c1 = mp[0] - (a * mq[0] - b * mq[1]), c2 = mp[1] - (b * mq[0] + a * mq[1]);
    for (int k = 0; k < 2; ++k) {
      out.cd[0][k] = a * start.cd[0][k] - b * start.cd[1][k];
      out.cd[1][k] = b * start.cd[0][k] + a * start.cd[1][k];
    }
    // The reference pixel's place: the tangent point moved to it.
    Vector3 p;
    for (int k = 0; k < 3; ++k) p[k] = t.r[k] + c1 * kDegToRad * t.east[k] + c2 * kDegToRad * t.north[k];
    raDecOf(p, out.crval[0], out.crval[1]);
  }
  return true;
}

}  // namespace

std::vector<Star> findStars(const FrameImage& f, std::size_t most) {
  std::vector<Star> found;
  if (f.width < 2 * kWindow + 3 || f.height < 2 * kWindow + 3) return found;
  const Background b = backgroundOf(f);
  const auto at = [&](int x, int y) { return f.pixels[static_cast<std::size_t>(y) * f.width + x]; };
  // A hot pixel inside a star's window would pull its centroid: a pixel far above all four
  // of its neighbours counts as their mean.
  const auto repaired = [&](int x, int y) -> double {
    const double v = at(x, y);
    if (x < 1 || y < 1 || x >= f.width - 1 || y >= f.height - 1) return v;
    const double l = at(x - 1, y), r = at(x + 1, y), u = at(x, y - 1), d = at(x, y + 1);
    const double bg = b.at(x, y), highest = std::max({l, r, u, d});
    if (v - bg > kDetect * b.sigma && v - bg > 3 * (highest - bg)) return (l + r + u + d) / 4;
    return v;
  };
  for (int y = kWindow + 1; y < f.height - kWindow - 1; ++y)
    for (int x = kWindow + 1; x < f.width - kWindow - 1; ++x) {
      const float v = at(x, y);
      const double bg = b.at(x, y);
      if (v < bg + kDetect * b.sigma) continue;
      // A peak: above the neighbours before it, not below those after it.
      if (!(v > at(x - 1, y - 1) && v > at(x, y - 1) && v > at(x + 1, y - 1) && v > at(x - 1, y) &&
            v >= at(x + 1, y) && v >= at(x - 1, y + 1) && v >= at(x, y + 1) && v >= at(x + 1, y + 1)))
        continue;
      int lit = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx != 0 || dy != 0) && at(x + dx, y + dy) > bg + kNeighbour * b.sigma) ++lit;
      if (lit < 2) continue;  // a hot pixel
      double sum = 0, sx = 0, sy = 0;
      for (int dy = -kWindow; dy <= kWindow; ++dy)
        for (int dx = -kWindow; dx <= kWindow; ++dx) {
          const double w = repaired(x + dx, y + dy) - bg;
          sum += w, sx += w * dx, sy += w * dy;
        }
      if (sum <= 0) continue;
      found.push_back({x + 1 + sx / sum, y + 1 + sy / sum, sum});
    }
  std::sort(found.begin(), found.end(), [](const Star& a, const Star& c) { return a.flux > c.flux; });
  // A saturated star's flat top gives more than one peak: the brightest stands for it.
  std::vector<Star> stars;
  for (const Star& s : found) {
    if (stars.size() == most) break;
    const bool near = std::any_of(stars.begin(), stars.end(), [&](const Star& o) {
      return std::hypot(o.x - s.x, o.y - s.y) < 2 * kWindow;
    });
    if (!near) stars.push_back(s);
  }
  return stars;
}

void StarTracker::setReference(const FrameImage& frame, const Wcs& wcs) {
  reference_ = wcs;
  width_ = frame.width;
  height_ = frame.height;
  referenceStars_ = findStars(frame);
  referenceSky_.clear();
  for (const Star& s : referenceStars_) referenceSky_.push_back(pixelToSky(wcs, s.x, s.y));
}

TrackedFrame StarTracker::track(const FrameImage& frame) const {
  TrackedFrame out;
  if (referenceStars_.empty()) {
    out.reason = "no solved frame to follow";
    return out;
  }
  if (frame.width != width_ || frame.height != height_) {
    out.reason = "the frame's size changed";
    return out;
  }
  const std::vector<Star> stars = findStars(frame);
  out.stars = static_cast<int>(stars.size());
  const std::size_t fewer = std::min(stars.size(), referenceStars_.size());
  if (fewer < static_cast<std::size_t>(kFewestMatched)) {
    out.reason = "too few stars to follow (" + std::to_string(stars.size()) + ")";
    return out;
  }
  Rigid t = votedShift(referenceStars_, stars);
  Pairs pairs = matchWithin(referenceStars_, stars, t, kFirstMatch);
  for (int pass = 0; pass < 2 && pairs.size() >= 3; ++pass) {
    t = rigidFit(referenceStars_, stars, pairs);
    pairs = matchWithin(referenceStars_, stars, t, kFinalMatch);
  }
  out.matched = static_cast<int>(pairs.size());
  if (pairs.size() < static_cast<std::size_t>(kFewestMatched) || pairs.size() < kLeastShare * fewer) {
    out.reason = "too few stars matched the solved frame's (" + std::to_string(pairs.size()) + " of " +
                 std::to_string(fewer) + ")";
    return out;
  }
  t = rigidFit(referenceStars_, stars, pairs);
  // The pairs far off the fit (a star and a neighbour mistaken) are left out.
  const double spread = residual(referenceStars_, stars, pairs, t);
  Pairs kept;
  for (const auto& p : pairs) {
    const auto [x, y] = t.apply(referenceStars_[p.first].x, referenceStars_[p.first].y);
    if (std::hypot(stars[p.second].x - x, stars[p.second].y - y) <= std::max(0.3, 3 * spread)) kept.push_back(p);
  }
  if (kept.size() >= static_cast<std::size_t>(kFewestMatched)) pairs = std::move(kept);
  out.matched = static_cast<int>(pairs.size());
  t = rigidFit(referenceStars_, stars, pairs);
  out.residualPixels = residual(referenceStars_, stars, pairs, t);
  if (out.residualPixels > kWorstResidual) {
    out.reason = "the stars do not follow the solved frame's rigidly";
    return out;
  }
  // The starting guess: the reference's solution carried by the turn and shift.
  Wcs start = reference_;
  const double inv[2][2] = {{t.cosA, t.sinA}, {-t.sinA, t.cosA}};  // the turn undone
  const double ux = start.crpix[0] - t.tx, uy = start.crpix[1] - t.ty;
  double ra = 0, dec = 0;
  raDecOf(pixelToSky(reference_, inv[0][0] * ux + inv[0][1] * uy, inv[1][0] * ux + inv[1][1] * uy), ra, dec);
  start.crval[0] = ra, start.crval[1] = dec;
  if (!fitSolution(start, stars, referenceSky_, pairs, out.wcs)) {
    out.reason = "the matched stars give no solution";
    return out;
  }
  out.tracked = true;
  return out;
}

}  // namespace kov::align
