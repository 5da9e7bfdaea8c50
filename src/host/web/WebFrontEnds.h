#pragma once
// The browser view as a front end: beside a local one (terminal or window), or alone.
#include <memory>

#include "machine/FrontEnd.h"
#include "host/web/AddressNotice.h"
#include "host/web/WebView.h"

namespace kov::web {

// Shows everything on `local` and mirrors each change of the screen to the browser view
// without ever waiting for it; `notice` shows the page's address on the local screen alone.
std::unique_ptr<FrontEnd> makeMirroredFrontEnd(std::unique_ptr<FrontEnd> local, WebView& view, AddressNotice notice);

// The browser view alone (no terminal, no display): no keys; between changes it sleeps
// until the clock can show something new. SIGINT, SIGTERM and SIGHUP end the program in
// order with status 0 (the browser view's threads never take signals).
std::unique_ptr<FrontEnd> makeHeadlessFrontEnd(WebView& view);

}  // namespace kov::web
