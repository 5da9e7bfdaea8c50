#pragma once
// Calendar, clock and time scales.
#include "records/ActiveSite.h"
#include "records/TimeState.h"
#include "records/ZoneTime.h"

namespace kov {

// The Modified Julian Date of a calendar date (0 h).
float mjdOfDate(int year, int month, int day);
// The time part of the daily computation, from one clock reading.
void computeDailyTime(const ActiveSite& site, const ZoneTime& clock, TimeState& time);
// The time scales of one cycle step, from one clock reading.
void computeCycleTimes(const ActiveSite& site, const ZoneTime& clock, TimeState& time);

}  // namespace kov
