#include "host/web/PageAddress.h"

#include <algorithm>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "host/web/QrCode.h"
#include "host/web/WebView.h"

namespace kov::web {

std::vector<InterfaceAddress> interfaceAddresses() {
  std::vector<InterfaceAddress> found;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP)) continue;
    char text[INET6_ADDRSTRLEN] = {};
    const bool loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    if (i->ifa_addr->sa_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
      found.push_back({text, false, loopback});
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
      if (IN6_IS_ADDR_LINKLOCAL(&a)) continue;
      inet_ntop(AF_INET6, &a, text, sizeof text);
      found.push_back({text, true, loopback});
    }
  }
  ::freeifaddrs(list);
  return found;
}

std::vector<std::string> pageAddresses(const ServeSettings& settings, int port,
                                       const std::vector<InterfaceAddress>& interfaces) {
  const auto page = [&](const std::string& host) {
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return "http://" + shown + ":" + std::to_string(port) + "/?token=" + settings.token;
  };
  const bool any4 = settings.address == "0.0.0.0", any6 = settings.address == "::";
  if (!any4 && !any6) return {page(settings.address)};
  std::vector<InterfaceAddress> mine;
  for (const InterfaceAddress& i : interfaces)
    if (i.v6 == any6) mine.push_back(i);
  std::stable_partition(mine.begin(), mine.end(), [](const InterfaceAddress& i) { return !i.loopback; });
  std::vector<std::string> pages;
  for (const InterfaceAddress& i : mine) pages.push_back(page(i.address));
  if (pages.empty()) pages.push_back(page(any6 ? "::1" : "127.0.0.1"));
  return pages;
}

std::string announcement(const ServeSettings& settings, int port, const std::vector<InterfaceAddress>& interfaces) {
  std::string text;
  for (const std::string& page : pageAddresses(settings, port, interfaces)) text += "kov: browser view at " + page + "\n";
  if (!isLoopback(settings.address))
    text += "kov: warning: " + settings.address +
            " is reachable from other machines: whoever has the address and the token sees the site's coordinates\n";
  return text;
}

std::string scanCodeText(const std::string& page) {
  const std::optional<QrCode> code = QrCode::of(page);
  if (!code) return "";
  std::string text = "kov: the browser view's address as a QR code, to scan with a phone:\n";
  for (const std::string& line : halfBlockLines(*code)) text += line + "\n";
  return text;
}

}  // namespace kov::web
