#include "control/ServeOption.h"

#include <algorithm>
#include <charconv>

#include <arpa/inet.h>

namespace kov {
namespace {

constexpr const char* kForms = "write --serve=PORT, --serve=ADDRESS or --serve=ADDRESS:PORT (e.g. 8080, 0.0.0.0:8025, [::1]:8025)";

bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); }

bool isAddress(const std::string& a) {
  in_addr v4{};
  in6_addr v6{};
  return a == "localhost" || inet_pton(AF_INET, a.c_str(), &v4) == 1 || inet_pton(AF_INET6, a.c_str(), &v6) == 1;
}

// The port, or 0 with `error` set.
int portOf(std::string_view text, std::string& error) {
  int number = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (!allDigits(text) || ec != std::errc() || ptr != text.data() + text.size() || number < 1 || number > 65535) {
    error = "--serve: the port '" + std::string(text) + "' is not a number from 1 to 65535";
    return 0;
  }
  return number;
}

}  // namespace

ServeTarget parseServeValue(std::string_view text, std::string& error) {
  error.clear();
  ServeTarget target;
  if (allDigits(text)) {
    target.port = portOf(text, error);
    return target;
  }
  std::string_view address = text, port;
  bool hasPort = false;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      error = "--serve: '" + std::string(text) + "' opens '[' without closing it; " + kForms;
      return target;
    }
    address = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') {
      error = "--serve: '" + std::string(rest) + "' after ']' is not ':PORT'; " + kForms;
      return target;
    }
    hasPort = !rest.empty();
    if (hasPort) port = rest.substr(1);
  } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos && text.rfind(':') == colon) {
    // One colon: IPv4 or a name, and a port. More: an IPv6 address alone.
    address = text.substr(0, colon);
    port = text.substr(colon + 1);
    hasPort = true;
  }
  if (address.empty()) {
    error = "--serve: the address before ':' is missing; " + std::string(kForms);
    return target;
  }
  if (!isAddress(std::string(address))) {
    error = "--serve: the address '" + std::string(address) +
            "' is neither a numeric IPv4 or IPv6 address nor localhost; " + kForms;
    return target;
  }
  target.address = std::string(address);
  if (hasPort) target.port = portOf(port, error);
  return target;
}

}  // namespace kov
