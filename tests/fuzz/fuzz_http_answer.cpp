// The browser view's answer path on any request bytes, sent over loopback to a server that
// runs for the whole fuzzing: whatever comes, the server answers or closes, stays up, and
// without the token answers nothing but a refusal.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/web/WebView.h"

namespace {

constexpr char kToken[] = "fuzz-token-0123456789";

kov::web::WebView& server() {
  static const std::unique_ptr<kov::web::WebView> view = [] {
    kov::web::ServeSettings settings;
    settings.port = 0;
    settings.token = kToken;
    settings.control = kov::web::ServeControl::all;
    settings.limits.headerDeadline = std::chrono::milliseconds(30);
    settings.limits.stall = std::chrono::seconds(1);
    settings.limits.silentPage = std::chrono::milliseconds(200);
    auto v = kov::web::WebView::start(settings);
    v->keyOffers().offer({"clock", {{"f9", "Night"}, {"esc", "Quit"}}});
    return v;
  }();
  return *view;
}

// Sends the bytes and reads the answer until the server closes, or 200 ms pass (a stream).
std::string exchange(std::string_view request) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(server().port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    timeval wait{0, 200000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
    ::shutdown(s, SHUT_WR);
    char buffer[65536];
    for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(s);
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  const std::string answer = exchange(request);
  if (!answer.empty() && answer.rfind("HTTP/1.", 0) != 0) __builtin_trap();
  // Without the token, a refusal only (4xx, 5xx).
  if (request.find(kToken) == std::string_view::npos && answer.size() > 9 && answer[9] != '4' && answer[9] != '5')
    __builtin_trap();
  // The server still answers the next one.
  if (exchange("GET /keys HTTP/1.1\r\nHost: x\r\n\r\n").rfind("HTTP/1.1 403", 0) != 0) __builtin_trap();
  server().takeKeys();
  return 0;
}
