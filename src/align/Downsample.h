#pragma once
// Large frames binned before the plate solver, whose star extraction takes time in
// proportion to the pixels, and the solution of the binned frame taken back to the frame's
// own pixels.
#include "records/FrameImage.h"
#include "records/PlateSolution.h"

namespace kov::align {

constexpr double kSolverPixels = 2e6;  // frames above this many pixels go to the solver binned

// The smallest binning factor that brings the frame to kSolverPixels or fewer (1: none).
int binningFor(int width, int height, double mostPixels = kSolverPixels);

// k x k pixels averaged into one; the columns and rows left over at the right and the top
// are left out.
FrameImage binned(const FrameImage& frame, int k);

// A solution of the binned frame as the solution of the frame it came from (width and height
// the frame's own).
Wcs unbinned(const Wcs& wcs, int k, int width, int height);

}  // namespace kov::align
