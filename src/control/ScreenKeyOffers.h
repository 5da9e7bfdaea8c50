#pragma once
// The keys each screen of the program reads, as a front end that offers keys as buttons
// (the browser view's page) shows them: the screen's name and each key with its label in
// the language of the screens.
#include "lang/Catalogue.h"
#include "platform/Platform.h"
#include "platform/ScreenKeys.h"

namespace kov {

// The clock (both cycles): night colours, the hardcopy, the end.
ScreenKeys clockScreenKeys(const Catalogue& catalogue);
// The camera loop: take the position, start again, night colours, the end.
ScreenKeys alignScreenKeys(const Catalogue& catalogue, bool knobs = false);
// The selection of a site from the site files.
ScreenKeys siteScreenKeys(const Catalogue& catalogue);
// The wait for a GPS fix.
ScreenKeys gpsScreenKeys(const Catalogue& catalogue);

// Tells the platform's key offers, where there are any.
void offerKeys(Platform& platform, const ScreenKeys& keys);

}  // namespace kov
