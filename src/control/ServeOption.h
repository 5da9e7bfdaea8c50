#pragma once
// The value of --serve: where the browser view listens.
//   8080             loopback (127.0.0.1), port 8080
//   ADDRESS          that address, port 8025 (0.0.0.0 every IPv4 interface, :: every IPv6 one)
//   ADDRESS:PORT     IPv4 address or localhost, and port
//   [IPv6]:PORT, [IPv6], IPv6
#include <string>
#include <string_view>

namespace kov {

struct ServeTarget {
  std::string address = "127.0.0.1";
  int port = 8025;
};

// The target, or (in `error`) a one-line message naming the part that is wrong.
ServeTarget parseServeValue(std::string_view text, std::string& error);

}  // namespace kov
