#pragma once
// The browser view's module (kov-web.so, libmicrohttpd): the server and its front ends.
#include <memory>
#include <string>
#include <string_view>

#include "host/module/Module.h"
#include "host/web/WebView.h"
#include "machine/FrontEnd.h"

namespace kov::web {

// A started server and where its page is: the lines that announce it, the address that
// the local screen shows.
struct WebStart {
  std::unique_ptr<WebView> view;
  std::string announcement;
  std::string page;
};

struct WebModule {
  ModuleHeader header;
  // Starts the server with `fixedToken` (KOV_SERVE_TOKEN), or a new token when it is empty.
  WebStart (*start)(ServeSettings settings, const std::string& fixedToken);
  // The browser view alone.
  std::unique_ptr<FrontEnd> (*headless)(WebView& view);
  // The local front end mirrored to the browser, the page's address (after `label`) over
  // row 25 for the first seconds.
  std::unique_ptr<FrontEnd> (*mirrored)(std::unique_ptr<FrontEnd> local, WebView& view, std::string_view label,
                                        const std::string& page);
};

inline constexpr ModuleName kWebModule{"web", "kov-web", "the browser view (--serve)"};

}  // namespace kov::web
