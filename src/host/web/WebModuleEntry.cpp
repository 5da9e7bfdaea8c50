// The entry of kov-web.so: the steps of --serve that need the server.
#include <chrono>

#include "host/web/AddressNotice.h"
#include "host/web/PageAddress.h"
#include "host/web/ServeToken.h"
#include "host/web/WebFrontEnds.h"
#include "host/web/WebModule.h"

namespace kov::web {

namespace {

WebStart start(ServeSettings settings, const std::string& fixedToken) {
  settings.token = serveToken(fixedToken);
  WebStart started;
  started.view = WebView::start(settings);
  const std::vector<InterfaceAddress> interfaces = interfaceAddresses();
  started.announcement = announcement(settings, started.view->port(), interfaces);
  const std::vector<std::string> pages = pageAddresses(settings, started.view->port(), interfaces);
  if (!pages.empty()) started.page = pages.front();
  return started;
}

std::unique_ptr<FrontEnd> mirrored(std::unique_ptr<FrontEnd> local, WebView& view, std::string_view label,
                                   const std::string& page) {
  return makeMirroredFrontEnd(std::move(local), view, AddressNotice(label, page, std::chrono::steady_clock::now()));
}

}  // namespace

}  // namespace kov::web

KOV_MODULE_ENTRY(web) {
  static const kov::web::WebModule module{
      {kov::kModuleVersion}, &kov::web::start, &kov::web::makeHeadlessFrontEnd, &kov::web::mirrored};
  return &module;
}
