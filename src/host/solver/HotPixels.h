#pragma once
// Hot pixels told from stars: a star's light spreads to its neighbours, a hot pixel (or a
// cosmic ray, a noise spike) stands alone. The solver is given the frame with them
// replaced by their neighbours' median, so that its star extraction does not take them for
// stars.
#include "records/FrameImage.h"

namespace kov {

// The sky's level and noise (median and scaled median deviation) from a sample of the frame.
struct SkyLevel {
  float level = 0, noise = 1e-6f;
};
SkyLevel skyLevelOf(const FrameImage& frame);

// Whether the pixel at (x, y), 0-based, lights at least two of its four neighbours above
// the noise: a source there is a star.
bool spreadsLikeAStar(const FrameImage& frame, const SkyLevel& sky, long x, long y);

// Replaces every pixel well above the sky that lights fewer than two of its four
// neighbours by the median of its eight; returns how many were replaced.
int removeHotPixels(FrameImage& frame);

}  // namespace kov
