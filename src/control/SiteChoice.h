#pragma once
// Where the run's site comes from: coordinates on the command line, a GPS receiver, or
// the site files (with --site or the selection screen); and the zone of its clock.
#include "control/Program.h"

namespace kov {

// Fills program.setUp.sites (the chosen entry), program.values.site and the clock's zone.
void takeSite(Program& program, Platform& platform);

}  // namespace kov
