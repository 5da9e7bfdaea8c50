#pragma once
// Calendar, clock and time scales.
#include "astro/ActiveSite.h"
#include "astro/TimeState.h"
#include "control/Settings.h"
#include "platform/Clock.h"
#include "sites/SiteRecord.h"

namespace kov {

ActiveSite takeOverSite(const SiteRecord& record, const Settings& settings);
// The Modified Julian Date of a calendar date (0 h).
float mjdOfDate(int year, int month, int day);
// The time part of the daily computation, from one clock reading.
void computeDailyTime(const ActiveSite& site, const ClockReading& clock, TimeState& time);
// The time scales of one cycle step, from one clock reading.
void computeCycleTimes(const ActiveSite& site, const ClockReading& clock, TimeState& time);

}  // namespace kov
