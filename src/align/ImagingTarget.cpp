/*
 * Works out a pixel's angle on the sky, then the polar error allowed by it.
 */
#include "align/ImagingTarget.h"

namespace kov::align {

namespace {
constexpr double kArcsecPerRadian = 206264.806247;
constexpr double kMicronsPerMm = 1000.0;
}  // namespace

double pixelScaleArcsec(const ImagingPlan& plan) {
  return plan.pixelSizeUm / kMicronsPerMm / plan.focalLengthMm * kArcsecPerRadian;
}

// A 1″ pixel over 60 s gives 0.5 / 0.0043753 / 60, about 1.9′.
double targetArcminFor(const ImagingPlan& plan) {
  const double halfPixelArcsec = pixelScaleArcsec(plan) / 2.0;
  return halfPixelArcsec / (kEarthRotationRadPerSecond * plan.exposureSeconds) / 60.0;
}

}  // namespace kov::align
