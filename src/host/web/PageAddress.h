#pragma once
// Where the browser view can be opened: the page's address with its token, for each
// address of this machine the server listens on.
#include <string>
#include <vector>

namespace kov::web {

struct ServeSettings;

// An address of an interface of this machine, numeric.
struct InterfaceAddress {
  std::string address;
  bool v6 = false;
  bool loopback = false;
};

// The machine's interface addresses that are up (IPv6 link-local ones left out: they need
// a zone that browsers will not take).
std::vector<InterfaceAddress> interfaceAddresses();

// The page's address for each address the server listens on: the one given, or for the
// wildcard addresses (0.0.0.0, ::) every address of this machine of that family, those
// other machines reach first.
std::vector<std::string> pageAddresses(const ServeSettings& settings, int port,
                                       const std::vector<InterfaceAddress>& interfaces);

// The lines to print when serving starts: the page's addresses and, for an address that
// other machines reach, the warning that they see the site's coordinates.
std::string announcement(const ServeSettings& settings, int port, const std::vector<InterfaceAddress>& interfaces);

// The page's address as a QR code in lines of block characters, to print once at start (a
// log keeps it for a board without a screen); empty when no code holds the address.
std::string scanCodeText(const std::string& page);

}  // namespace kov::web
