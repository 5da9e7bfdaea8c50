#pragma once
// The browser view's listening socket, bound before any thread starts so that a port in
// use or an address not of this machine is told at once.
#include <string>

namespace kov::web {

struct Listener {
  int socket = -1;
  int family = 0;  // AF_INET or AF_INET6
  int port = 0;    // the port bound (the one asked for, or the free one the system gave for 0)
};

// Binds ADDRESS (numeric IPv4 or IPv6, or "localhost") and PORT (0: any free port) and
// listens; throws FatalError naming what failed.
Listener listenOn(const std::string& address, int port);

}  // namespace kov::web
