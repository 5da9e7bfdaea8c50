#pragma once
// Calendar, clock and time scales.
#include "astro/ActiveSite.h"
#include "astro/TimeState.h"
#include "astro/ZoneTime.h"

namespace kov {

// The Modified Julian Date of a calendar date (0 h).
float mjdOfDate(int year, int month, int day);
// The time part of the daily computation, from one clock reading.
void computeDailyTime(const ActiveSite& site, const ZoneTime& clock, TimeState& time);
// The time scales of one cycle step, from one clock reading.
void computeCycleTimes(const ActiveSite& site, const ZoneTime& clock, TimeState& time);

}  // namespace kov
