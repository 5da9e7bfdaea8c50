#pragma once
// The browser view: an HTTP server on its own threads that serves one page and the
// stream of the screen's frames to at most 16 viewers holding the access token. Nothing
// a browser sends reaches the program.
#include <memory>
#include <string>

#include "machine/Console.h"

namespace kov::web {

struct ServeSettings {
  std::string address = "127.0.0.1";
  int port = 8025;          // 0: any free port (tests)
  std::string token;        // the access token every request must carry
  bool night = false;       // the page starts in the night tint
};

constexpr int kMaxViewers = 16;

class WebView {
 public:
  // Binds the address and starts serving; throws FatalError when it cannot bind.
  static std::unique_ptr<WebView> start(const ServeSettings& settings);
  virtual ~WebView() = default;
  // The port it listens on.
  virtual int port() const = 0;
  // Program thread: hands a changed screen to the viewers (see FrameFeed::publish); with
  // nobody watching it does nothing.
  virtual bool publish(const Console& console, bool mayWait) = 0;
  // The viewers whose stream is open now.
  virtual int viewers() const = 0;
  // Ends every stream and the server; safe to call twice.
  virtual void stop() = 0;
};

// Whether an address to bind reaches only this machine.
bool isLoopback(const std::string& address);

}  // namespace kov::web
