#include "host/web/Listener.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "records/ProgramEnd.h"

namespace kov::web {
namespace {

constexpr int kBacklog = 256;

int portOf(int socket) {
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return 0;
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

}  // namespace

Listener listenOn(const std::string& address, int port) {
  const std::string where = (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" +
                            std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV | (address == "localhost" ? 0 : AI_NUMERICHOST);
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found); rc != 0)
    throw FatalError("cannot serve on " + where + ": " + address + " is not an address (" + gai_strerror(rc) + ")");
  std::string why = "no address";
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) {
      why = std::strerror(errno);
      continue;
    }
    // Lets a restarted kov bind while the last one's connections linger; two listeners on
    // one port are still refused.
    const int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (a->ai_family == AF_INET6) ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    if (::bind(s, a->ai_addr, a->ai_addrlen) == 0 && ::listen(s, kBacklog) == 0) {
      Listener l{s, a->ai_family, portOf(s)};
      ::freeaddrinfo(found);
      return l;
    }
    why = errno == EADDRINUSE       ? "the port is in use"
          : errno == EADDRNOTAVAIL ? address + " is not an address of this machine"
          : errno == EACCES        ? "a port below 1024 needs privileges"
                                   : std::strerror(errno);
    ::close(s);
  }
  ::freeaddrinfo(found);
  throw FatalError("cannot serve on " + where + ": " + why);
}

}  // namespace kov::web
