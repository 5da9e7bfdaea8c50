#pragma once
// The status panels of the numbers-only and the graphic layouts.
#include <cstdint>
#include <string>

#include "records/ActiveSite.h"
#include "records/ColourScheme.h"
#include "records/FinderState.h"
#include "records/Settings.h"
#include "records/TimeState.h"
#include "lang/Catalogue.h"
#include "display/Templates.h"

namespace kov {

class Console;

struct PanelInputs {
  const Settings& settings;
  const ActiveSite& site;
  const TimeState& time;
  const FinderState& finder;
  const ColourScheme& scheme;
  const TextColours& colours;
  const Templates& templates;
  bool clockShifted = false;  // the clock started at a chosen instant (--at)
  bool precise = false;  // the rigorous star place is in force: say so on the panel
  const Catalogue& catalogue = japaneseCatalogue();  // the texts in the language in force
  bool originalReticle = true;  // the graphic panel writes the original reticle's labels
};

void writeNumbersOnlyPanel(Console& console, const PanelInputs& in);
void writeNumbersOnlyValues(Console& console, const PanelInputs& in);
// The zone date of the numbers-only panel (written with the static panel, and again by
// the cycle when the site's midnight has turned it).
void writeNumbersOnlyDate(Console& console, const PanelInputs& in);
// Ends with drawReticleLabels.
void writeGraphicPanel(Console& console, const PanelInputs& in);
void writeGraphicValues(Console& console, const PanelInputs& in);
// The panels' texts of the polar distance ("  36.8 '") and of an angle through the angle
// template: one sign in front of the degrees, minutes and seconds without theirs.
std::string polarDistanceText(float arcmin);
std::string angleText(const std::string& angleTemplate, std::int16_t d, std::int16_t m, std::int16_t s);
// Row 25, right of the refraction notice: the clock runs from a chosen instant.
void writeClockNotice(Console& console, const PanelInputs& in);

}  // namespace kov
