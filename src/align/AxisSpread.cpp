/*
 * Tells how far repeated axis directions scatter about their mean. The axes come either from
 * stored frames, paired with the first solved one and measured by measureAlignment, or one at a
 * time through QuietFrames, which forgets its run when the axis jumps. Both end in the free
 * spreadArcsec, and spreadTooLarge sets the result against an error in arcminutes.
 */
#include "align/AxisSpread.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "align/Alignment.h"

namespace kov::align {

namespace {
constexpr double kArcsecPerRadian = 180.0 / std::numbers::pi * 3600.0;

double angleArcsec(const Vector3& a, const Vector3& b) {
  const Vector3 x = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::atan2(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), c) * kArcsecPerRadian;
}
}  // namespace

std::optional<double> spreadArcsec(const std::vector<Vector3>& axes) {
  if (axes.size() < 2) return std::nullopt;
  Vector3 mean{};
  for (const Vector3& a : axes)
    for (int i = 0; i < 3; ++i) mean[i] += a[i];
  const double n = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
  // Directions that cancel out have no mean, so there is no spread to give.
  if (!(n > 0)) return std::nullopt;
  for (double& c : mean) c /= n;
  double squares = 0;
  for (const Vector3& a : axes) squares += angleArcsec(a, mean) * angleArcsec(a, mean);
  return std::sqrt(squares / static_cast<double>(axes.size()));
}

std::optional<double> pairSpreadArcsec(const AlignSite& site, const std::vector<SolvedFrame>& frames) {
  std::vector<SolvedFrame> solved;
  for (const SolvedFrame& f : frames)
    if (f.solved) solved.push_back(f);
  std::vector<Vector3> axes;
  for (std::size_t k = 1; k < solved.size(); ++k) {
    // All pairs share the last solved frame's instant as reference; it affects the pole and error,
    // not the fitted axis used here.
    const Alignment a = measureAlignment(site, {solved.front(), solved[k]}, true, solved.back().unixSeconds);
    if (a.measured) axes.push_back(a.axis);
  }
  return axes.size() < 2 ? std::nullopt : spreadArcsec(axes);
}

void QuietFrames::add(const Vector3& axis, double totalErrorArcmin) {
  // The limit grows with the error: 10′ gives 5′, or 300″, while 1.5′ falls back to the 1′ floor.
  const double jumpArcsec = std::max(kTurnArcmin, totalErrorArcmin / 2) * 60.0;
  if (!axes_.empty() && angleArcsec(axis, axes_.back()) > jumpArcsec) axes_.clear();
  axes_.push_back(axis);
  while (axes_.size() > kKept) axes_.pop_front();
}

std::optional<double> QuietFrames::spreadArcsec() const {
  if (axes_.size() < kFewest) return std::nullopt;
  // The qualifier is needed: the member of the same name hides the free function.
  return align::spreadArcsec(std::vector<Vector3>(axes_.begin(), axes_.end()));
}

bool spreadTooLarge(double spread, double totalErrorArcmin, std::optional<double> targetArcmin) {
  // Arcminutes to arcseconds: with a target of 1′, a spread of 70″ is too large and one of exactly
  // 60″ is not.
  return spread > targetArcmin.value_or(totalErrorArcmin) * 60.0;
}

}  // namespace kov::align
