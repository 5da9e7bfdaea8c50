// The accuracy of both star-place models: the largest distance on the sky between the
// place a model shows (polar distance and finder hour angle) and the rigorous place of
// ERFA's one-call reduction (eraAtco13) from the catalogue, over a year of instants
// (every 7 h 13 min through the year) at one northern and one southern site.
#include <cmath>
#include <cstdio>

#include <erfa.h>
#include <erfam.h>

#include "records/Calendar.h"
#include "astro/PreciseModel.h"
#include "astro/StarModel.h"
#include "astro/TimeScales.h"

namespace {

using namespace kov;

struct Site {
  const char* name;
  double lonDeg, latDeg, height;
  int utOffset;
};

ActiveSite activeSite(const Site& s) {
  ActiveSite a;
  a.longitude = static_cast<float>(s.lonDeg);
  a.latitude = static_cast<float>(std::fabs(s.latDeg));
  a.southern = s.latDeg < 0;
  a.elevation = static_cast<std::int16_t>(s.height);
  a.utOffsetMinutes = s.utOffset * 60;
  return a;
}

// The rigorous topocentric hour angle and declination, unrefracted.
void rigorous(const CatalogueStar& c, double utc1, double utc2, const Site& s, double& ha, double& dec) {
  const double d = c.decDeg * ERFA_DD2R, mas = ERFA_DAS2R / 1000;
  double aob, zob, rob, eo;
  eraAtco13(c.raDeg * ERFA_DD2R, d, c.pmRaCosDecMasPerYear * mas / std::cos(d), c.pmDecMasPerYear * mas,
            c.parallaxMas / 1000, c.radialVelocityKmPerS, utc1, utc2, 0, s.lonDeg * ERFA_DD2R, s.latDeg * ERFA_DD2R,
            s.height, 0, 0, 0, 10, 0.5, 0.55, &aob, &zob, &ha, &dec, &rob, &eo);
}

// The largest sky distance in arcminutes over the year.
double worstOverYear(int year, const Site& site, bool precise) {
  const ActiveSite a = activeSite(site);
  const CatalogueStar& star = kCatalogueStars[a.southern ? 1 : 0];
  auto model = precise ? makePreciseModel(PreciseConditions{false}) : makeModel1992();
  double worst = 0;
  double start1, start2, end1, end2;
  eraCal2jd(year, 1, 1, &start1, &start2);
  eraCal2jd(year + 1, 1, 1, &end1, &end2);
  for (double mjd = start2; mjd < end2; mjd += (7 * 60 + 13) / 1440.0) {
    // The zone clock of the site at this instant.
    const double zone = mjd + site.utOffset / 24.0;
    int y, m, d;
    double fd;
    eraJd2cal(2400000.5, zone, &y, &m, &d, &fd);
    const float secs = static_cast<float>(std::round(fd * 86400.0 * 100) / 100);
    const int whole = static_cast<int>(secs);
    const ZoneTime clock{y, m, d, whole / 3600, whole / 60 % 60, whole % 60, secs, 0};
    TimeState time;
    FinderState finder;
    computeDailyTime(a, clock, time);
    const UtcInstant utc = utcFromZoneTime(y, m, d, secs, site.utOffset * 60);
    model->daily(a, utc, time, finder);
    computeCycleTimes(a, clock, time);
    model->step(a, utc, 3.75f, time, finder);

    // The UTC date as ERFA's calendar counts it (a day with a leap second has 86401 s).
    int uy, um, ud;
    double ufd;
    eraJd2cal(2400000.5, utc.mjd, &uy, &um, &ud, &ufd);
    const int us = static_cast<int>(utc.seconds);
    double utc1, utc2;
    eraDtf2d("UTC", uy, um, ud, us / 3600, us / 60 % 60, us % 60 + (utc.seconds - us), &utc1, &utc2);
    double ha, dec;
    rigorous(star, utc1, utc2, site, ha, dec);
    const double shownHa = (finder.finderHourAngle - 12.0) * 15.0 * ERFA_DD2R;
    const double pole = a.southern ? -ERFA_DPI / 2 : ERFA_DPI / 2;
    const double shownDec = pole - std::copysign(finder.polarDistanceArcmin / 60.0 * ERFA_DD2R, pole);
    const double sep = eraSeps(shownHa, shownDec, ha, dec) / ERFA_DD2R * 60.0;
    if (sep > worst) worst = sep;
  }
  return worst;
}

}  // namespace

int main() {
  const Site north{"Jodo-daira 140.258E 37.720N", 140.258, 37.720, 1580, 9};
  const Site south{"Sydney 151.21E 33.87S", 151.21, -33.87, 40, 10};
  std::printf("| year | Polaris, 1992 model | Polaris, precise | sigma Oct, 1992 model | sigma Oct, precise |\n");
  std::printf("|---|---|---|---|---|\n");
  for (int year : {1900, 1950, 1992, 2000, 2026, 2050, 2100, 2150, 2199}) {
    // The 1992 formulas serve up to 2100 only.
    char north1992[32] = "—", south1992[32] = "—";
    if (kModel1992Years.holds(year)) {
      std::snprintf(north1992, sizeof north1992, "%.2f′", worstOverYear(year, north, false));
      std::snprintf(south1992, sizeof south1992, "%.2f′", worstOverYear(year, south, false));
    }
    std::printf("| %d | %s | %.4f′ | %s | %.4f′ |\n", year, north1992, worstOverYear(year, north, true), south1992,
                worstOverYear(year, south, true));
  }
  std::printf("\nlargest distance on the sky over the year; north at %s, south at %s\n", north.name, south.name);
  return 0;
}
