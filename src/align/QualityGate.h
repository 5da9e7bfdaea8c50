#pragma once
// Whether an axis found from solved frames can be trusted: a wrong answer must not be
// given as a measurement. The fit's residual, the spread of the frames' scales, the turn of
// each frame that the axis does not explain, the share of stars the solutions matched, and
// how high the pole stands each tell a different fault.
#include <string>
#include <vector>

#include "records/PlateSolution.h"
#include "align/AxisFit.h"
#include "align/Horizon.h"

namespace kov::align {

// The limits, from the synthetic frame sets of the tests: clean sets at 20″–45″ a pixel
// fit with residuals of 0.02″–0.08″ (clean sets up to 1.7″ have been seen), scales within
// 0.01 % and turns that the axis explains to 0.03′; sets whose fields reach the horizon
// fit with residuals of 1.7″–17″ and turns left unexplained by 0.6′–0.7′, and are off by
// 0.15′–0.6′. The scale's limit is wide: the refraction alone changes a low frame's scale
// by a few tenths of a per cent.
constexpr double kMostResidualArcsec = 2.5;
constexpr double kMostScaleSpread = 0.01;           // of the frames' mean scale
constexpr double kMostUnexplainedTurnArcmin = 0.3;  // a frame's turn that the axis does not explain
constexpr double kLeastMatchedShare = 0.05;         // of the stars found, matched to the catalogue
constexpr double kLowestPoleAltitudeDeg = 10.0;     // below: a warning

struct Quality {
  std::string refusal;                // why the axis is not given; empty: it is
  std::vector<std::string> warnings;  // what the user should know of it (English, as the read-outs give it)
};

// `frames` are the solved frames the grids were made of, `horizons` each one's horizon.
Quality judgeFit(const AxisFit& fit, const std::vector<SolvedFrame>& frames, const std::vector<Horizon>& horizons,
                 const Vector3& pole);

}  // namespace kov::align
