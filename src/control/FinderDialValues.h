#pragma once
// The clock-dial finder's values of the latest computation, for the panels and the
// read-outs alike.
#include <cstdint>

#include "astro/FinderDial.h"
#include "control/Program.h"
#include "control/ReadOut.h"

namespace kov {

// The zone time shown on the panels (date and time of day), seconds since 1970-01-01 of
// the zone's calendar.
std::int64_t zoneSecondsOf(const TimeState& time);
// The clock position and the next transits at that zone time.
DialReading dialReadingOf(const RunSetUp& setUp, const RunValues& values, std::int64_t zoneSeconds);
// On the panels: with a new reticle or a calibrated finder on the graphic layout, with any
// finder option on the numbers-only one.
bool dialFieldsShown(const Program& program);
// The read-out's fields (clockPosition, clockAngleDeg, nextUpperTransit,
// minutesToUpperTransit, nextLowerTransit, minutesToLowerTransit), added when any finder
// option is given.
void appendDialFields(ReadOutRecord& record, const RunSetUp& setUp, const RunValues& values, std::int64_t zoneSeconds);

}  // namespace kov
