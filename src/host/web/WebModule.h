#pragma once
// The browser view's module (kov-web.so: libmicrohttpd, libqrencode): the server and its
// front ends.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/module/Module.h"
#include "host/web/WebView.h"
#include "lang/Catalogue.h"
#include "machine/FrontEnd.h"

namespace kov::web {

// A started server and where its page is: the lines that announce it, its addresses (the
// one most likely reached first, first), that address as a QR code in text, and how long
// the local screen shows the address at start.
struct WebStart {
  std::unique_ptr<WebView> view;
  std::string announcement;
  std::vector<std::string> pages;
  std::string scanCode;
  std::chrono::steady_clock::duration noticeTime{};
};

struct WebModule {
  ModuleHeader header;
  // Starts the server with `fixedToken` (KOV_SERVE_TOKEN), or a new token when it is
  // empty; `noticeSetting`: KOV_SERVE_NOTICE_SECONDS.
  WebStart (*start)(ServeSettings settings, const std::string& fixedToken, const std::string& noticeSetting);
  // The browser view alone.
  std::unique_ptr<FrontEnd> (*headless)(WebView& view);
  // The local front end mirrored to the browser, the page's address in the catalogue's
  // language over the last rows for the first seconds and on F2.
  std::unique_ptr<FrontEnd> (*mirrored)(std::unique_ptr<FrontEnd> local, WebView& view, const Catalogue& catalogue,
                                        const WebStart& started);
};

inline constexpr ModuleName kWebModule{"web", "kov-web", "the browser view (--serve)"};

}  // namespace kov::web
