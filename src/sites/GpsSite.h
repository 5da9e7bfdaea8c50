#pragma once
// --site=gps: the site where the GPS receiver stands, once it has a three-dimensional fix.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "records/ColourScheme.h"
#include "records/SiteRecord.h"
#include "lang/Catalogue.h"
#include "platform/Position.h"

namespace kov {

class Console;

struct GpsService {
  std::string host = "localhost", port = "2947";
};
// gps, gps:PORT or gps:HOST:PORT (the letters in any case); empty when the text is not one.
std::optional<GpsService> gpsService(std::string_view option);

// A fix is a site when its position passes the checks of coordinates typed (see
// positionFault); until one does, the wait goes on and says why.
// On the screen: says that it waits for a fix, and why there is none yet (gpsd cannot be
// reached or went away, the fix is out of range or two-dimensional), until the fix is
// there, however long; Esc or Q ends the program meanwhile.
SiteRecord waitForFixOnScreen(PositionSource& source, Console& console, const TextColours& colours,
                              const Catalogue& catalogue = japaneseCatalogue());
// Without a screen: the fix, or a FatalError saying why there is none: at once when gpsd
// cannot be reached or goes away, else after `limit`.
SiteRecord waitForFix(PositionSource& source, std::chrono::milliseconds limit);

}  // namespace kov
