#pragma once
// Large frames binned before the plate solver, whose star extraction takes time in
// proportion to the pixels, and the solution of the binned frame taken back to the frame's
// own pixels.
#include "records/FrameImage.h"
#include "records/PlateSolution.h"

namespace kov::align {

// Frames above this many pixels go to the solver binned: a full-HD frame (2.07 million)
// keeps its pixels, a 2048 x 1536 one (3.1 million) is binned.
constexpr double kSolverPixels = 2.1e6;

// The smallest binning factor that brings the frame to kSolverPixels or fewer (1: none).
int binningFor(int width, int height, double mostPixels = kSolverPixels);

// k x k pixels averaged into one; the columns and rows left over at the right and the top
// are left out.
FrameImage binned(const FrameImage& frame, int k);

// A solution of the binned frame as the solution of the frame it came from (width and height
// the frame's own).
Wcs unbinned(const Wcs& wcs, int k, int width, int height);

}  // namespace kov::align
