#pragma once
// The browser view as a front end: beside a local one (terminal or window), or alone.
#include <memory>

#include "lang/Catalogue.h"
#include "machine/FrontEnd.h"
#include "host/web/AddressNotice.h"
#include "host/web/WebView.h"

namespace kov::web {

// Shows everything on `local` and mirrors each change of the screen to the browser view
// without ever waiting for it; `notice` shows the page's address on the local screen alone.
// The keys pages send go to the program as the local keys do, each shown over row 25 of
// the local screen for a second, and a phone's clock that differs from the board's is
// said there too (texts in the language of `catalogue`).
std::unique_ptr<FrontEnd> makeMirroredFrontEnd(std::unique_ptr<FrontEnd> local, WebView& view, AddressNotice notice,
                                               const Catalogue& catalogue = japaneseCatalogue());

// The browser view alone (no terminal, no display): keys only from the pages; between
// changes it sleeps until the clock can show something new, a viewer waits for its first
// picture or a page sends a key. SIGINT, SIGTERM and SIGHUP end the program in
// order with status 0 (the browser view's threads never take signals).
std::unique_ptr<FrontEnd> makeHeadlessFrontEnd(WebView& view);

}  // namespace kov::web
