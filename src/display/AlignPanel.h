#pragma once
// The alignment screen: the pole at the centre of the left square, the polar axis's
// place against it, an arrow for each knob with its amount, and the steps in words on the
// right. Drawn with the console's own text and graphics, so every front end shows it.
#include <optional>
#include <string>

#include "records/ColourScheme.h"
#include "lang/Catalogue.h"
#include "machine/Console.h"
#include "align/Alignment.h"
#include "align/KnobCalibration.h"
#include "align/KnobTurns.h"

namespace kov {

struct AlignView {
  std::string siteName;     // Shift-JIS, as the site table holds it
  bool southern = false;    // facing south: east is on the left
  int step = 1;             // 1: first position, 2: after the RA turn, 3: adjusting
  std::string frameLine;    // UTF-8: the latest frame, solved or why not
  std::string noteLine;     // UTF-8: a hint or the reason the axis was not found
  int framesSolved = 0, framesTried = 0;
  bool automatic = false;   // frames from files: the first two solved frames are the positions
  std::optional<align::Alignment> alignment;  // once the axis is known
  // What the knobs' figures, a target and the quiet frames add.
  align::Knobs knobs;                    // with a figure: the turns of that knob
  std::optional<double> targetArcmin;    // shown; the total green within it
  std::optional<double> spreadArcsec;    // the axis's spread over the latest quiet frames
  bool spreadTooLarge = false;           // more than the error chased: shown red
  std::optional<align::KnobCalibration> calibration;  // while the knobs are measured (K)
  std::string calibrationNote;           // UTF-8: kov.conf written, or why not
};

// The ring scale for an error: the smallest of 1', 2', 5', 10', 20', 30', 1°, 2°, 5°, 10°, 20° above it.
double ringArcmin(double totalArcmin);

// The texts in the catalogue's language; the frame and note lines are drawn as given.
void drawAlignScreen(Console& console, const AlignView& view, const ColourScheme& scheme, const Catalogue& catalogue);

}  // namespace kov
