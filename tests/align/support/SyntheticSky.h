#pragma once
// A synthetic sky for the alignment tests: frames of a camera on the RA axis of a mount
// whose polar axis is off the pole of date by a chosen error, turned by chosen angles.
//
// The sky model: catalogue stars (ICRS) are taken to their observed places at the site and
// the frame's instant (ERFA, refraction included), then into the camera, whose axes turn
// with the RA axis about the planted polar axis, and projected gnomonically onto the
// pixels. Each star is a Gaussian of the seeing integrated over the pixels, over a sky
// background with a gradient, with shot and read noise and hot pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "records/FrameImage.h"
#include "align/Horizon.h"

namespace kov::aligntest {

struct CatalogueStar {
  double raDeg, decDeg, mag;
};
// The stars of tests/align/data/stars-north.txt or stars-south.txt (within 14° of the pole).
std::vector<CatalogueStar> loadStars(bool southern);
// The stars within radiusDeg of a place anywhere in the sky, from the Tycho-2 index that
// the solver uses (astrometry.net's query-starkd on index-tycho2-10); empty when the index
// or the program is not there.
std::vector<CatalogueStar> starsAround(double raDeg, double decDeg, double radiusDeg);

struct Camera {
  int width = 1280, height = 960;
  double scaleArcsecPerPixel = 20.0;
  double seeingFwhmPixels = 2.5;
  double background = 800, gradient = 0.08;  // counts; gradient: fraction across the frame
  double readNoise = 6;                      // counts
  double zeroPointMag = 14.0;                // the magnitude that gives 1000 counts in all
  int hotPixels = 40;
  double offAxisDeg = 0.6;                   // the camera's boresight off the polar axis
  double rollDeg = 25;                       // its roll about the boresight
  bool mirrored = false;                     // the picture flipped left to right (a diagonal mirror)
};

struct Mount {
  align::AlignSite site;
  double altitudeErrorArcmin = 0, azimuthErrorArcmin = 0;  // the planted error, as kov reports it
  // Then the knobs turned: the whole mount about the east-west line (positive: up) and
  // about the zenith (positive: a larger azimuth), in arcminutes of those turns.
  double altitudeKnobArcmin = 0, azimuthKnobArcmin = 0;
};

// The polar axis of the mount in the horizon frame (at any instant: it is fixed there),
// after the knobs' turns.
align::Vector3 plantedAxis(const Mount& mount, double unixSeconds);

// One frame at an instant with the RA axis turned by raTurnDeg from its first position.
FrameImage renderFrame(const std::vector<CatalogueStar>& stars, const Mount& mount, const Camera& camera,
                       double unixSeconds, double raTurnDeg, std::uint32_t seed);

// The same frame with the stars around its own field (starsAround): for a camera far
// from the pole, where the bundled lists have no stars.
FrameImage renderFrameAnywhere(const Mount& mount, const Camera& camera, double unixSeconds, double raTurnDeg,
                               std::uint32_t seed);

// The observed direction of the camera's boresight.
align::Vector3 boresight(const Mount& mount, const Camera& camera, double unixSeconds, double raTurnDeg);

// Writes a frame as a 16-bit FITS image with DATE-OBS; returns false on failure.
bool writeFits(const FrameImage& frame, const std::string& path, bool withDate = true);

// The observed directions that the renderer gives to a grid of pixels of the frame:
// what a perfect solution would give the fit.
std::vector<align::Vector3> renderedGrid(const Mount& mount, const Camera& camera, double unixSeconds,
                                         double raTurnDeg, int side);

}  // namespace kov::aligntest
