#pragma once
// The parts the clock-dial and star-pattern reticles share: the dial's engraving, the
// place of a star on the dial, the text cell over a point, and the moving marks with the
// squares saved under them.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "records/ColourScheme.h"
#include "machine/Graphics.h"
#include "astro/FinderDial.h"

namespace kov {

class Console;

// The reticle centre, in the window of setReticleView (the original's centre).
inline constexpr float kDialCentreX = 199, kDialCentreY = 199;

// A star's place on the dial, in logical units: the finder hour angle (hours) and the
// polar distance (arcminutes) at `unitsPerArcmin`, the refraction (arcminutes) lowering
// it on the uncalibrated dial, then the calibration.
void placeOnDial(double finderHourAngleHours, double polarDistanceArcmin, bool southern, float refractionArcmin,
                 float unitsPerArcmin, const FinderCalibration& calibration, float& x, float& y);

// The text cell (1-based row and column) whose pixels cover a logical point.
void cellOver(float x, float y, int& row, int& column);
// Writes a label so that it starts at the cell over the point (left = false) or ends at
// it (left = true), kept inside the 50 columns over the reticle.
void labelAt(Console& console, float x, float y, std::string_view sjis, bool left = false);

// The colour of the ring and cross around the reference star's marker: the star's own,
// which no ring, scale or disc uses, and the brightest in night colours (in monochrome all
// lines are white: the clear disc and the cross show the marker there).
int markerRingColour(const ColourScheme& scheme);

// The disc, the pole cross, a 12-hour dial of radius r with marks every hour and every
// 10 minutes, and (on the text plane, by writeDialNumbers) its 0, 3, 6 and 9.
void drawDiscAndDial(Console& console, float r, const ColourScheme& scheme);
void writeDialNumbers(Console& console, float r, const ColourScheme& scheme);
// A circle around the reticle centre drawn in dashes, for rings that only guide the eye.
void drawDashedCircle(Console& console, float r, int colour);

// One mark drawn in the cycle: the reference star (disc, ring and cross) or a guide star.
struct Mark {
  float x = 0, y = 0;
  bool reference = false;
};

// The marks of both pages: before a page is drawn on again, the squares saved under its
// marks are put back last-saved first (so that overlapping squares come back right), then
// the new squares are saved and the marks drawn.
class MovingMarks {
 public:
  void redraw(Console& console, std::span<const Mark> marks, float starSize, const ColourScheme& scheme);

 private:
  struct Saved {
    float x = 0, y = 0;  // the square's centre, logical units
    float half = 0;      // half its side
    GfxImage image;
  };
  void clearAround(Console& console, const Saved& s, const Mark& m, float radius, int discColour);

  std::array<std::vector<Saved>, 2> pages_;
  GfxImage cleared_;  // the saved square with the disc around the star cleared
};

}  // namespace kov
