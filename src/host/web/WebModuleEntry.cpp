// The entry of kov-web.so: the steps of --serve that need the server.
#include <chrono>

#include "host/web/AddressNotice.h"
#include "host/web/AddressScreen.h"
#include "host/web/PageAddress.h"
#include "host/web/ServeToken.h"
#include "host/web/WebFrontEnds.h"
#include "host/web/WebModule.h"

namespace kov::web {

namespace {

WebStart start(ServeSettings settings, const std::string& fixedToken, const std::string& noticeSetting) {
  settings.token = serveToken(fixedToken);
  WebStart started;
  started.noticeTime = noticeTime(noticeSetting);
  started.view = WebView::start(settings);
  const std::vector<InterfaceAddress> interfaces = interfaceAddresses();
  started.announcement = announcement(settings, started.view->port(), interfaces);
  started.pages = pageAddresses(settings, started.view->port(), interfaces);
  if (!started.pages.empty()) started.scanCode = scanCodeText(started.pages.front());
  return started;
}

std::unique_ptr<FrontEnd> mirrored(std::unique_ptr<FrontEnd> local, WebView& view, const Catalogue& catalogue,
                                   const WebStart& started) {
  AddressNotice notice(addressTexts(catalogue), started.pages, std::chrono::steady_clock::now(), started.noticeTime);
  return makeMirroredFrontEnd(std::move(local), view, std::move(notice));
}

}  // namespace

}  // namespace kov::web

KOV_MODULE_ENTRY(web) {
  static const kov::web::WebModule module{
      {kov::kModuleVersion}, &kov::web::start, &kov::web::makeHeadlessFrontEnd, &kov::web::mirrored};
  return &module;
}
