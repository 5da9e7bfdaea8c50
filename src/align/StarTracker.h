#pragma once
// Frames measured without the plate solver between its solutions: the stars of a frame are
// found and centroided, matched to those of the last solved frame by a rigid fit in pixels
// (a turn and a shift, as a camera on a mount moves between frames), and the frame's own
// solution is fitted to the sky places that the solved frame gives its stars.
#include <string>
#include <vector>

#include "records/FrameImage.h"
#include "align/Wcs.h"

namespace kov::align {

struct Star {
  double x = 0, y = 0;  // centroid, FITS pixels (the first pixel's centre is 1)
  double flux = 0;      // counts above the background
};

// The brightest `most` stars of a frame, brightest first. A star is a peak 5 sigma over
// the local background with neighbours over the noise; a lone bright pixel (a hot pixel)
// is none.
std::vector<Star> findStars(const FrameImage& frame, std::size_t most = 80);

struct TrackedFrame {
  bool tracked = false;
  std::string reason;       // why not: too few stars, too few matched, a poor fit
  Wcs wcs;                  // the frame's solution
  int stars = 0;            // stars found in the frame
  int matched = 0;          // of them matched to the solved frame's
  double residualPixels = 0;  // the rigid fit's RMS
};

class StarTracker {
 public:
  // A frame and its plate solution become the reference of the frames that follow.
  void setReference(const FrameImage& frame, const Wcs& wcs);
  void clear() { referenceStars_.clear(); }
  bool hasReference() const { return !referenceStars_.empty(); }
  // The frame measured against the reference.
  TrackedFrame track(const FrameImage& frame) const;

 private:
  Wcs reference_;
  int width_ = 0, height_ = 0;  // the reference frame's
  std::vector<Star> referenceStars_;
  std::vector<Vector3> referenceSky_;  // ICRS directions of the reference's stars
};

}  // namespace kov::align
