#pragma once
// The browser view: an HTTP server on its own threads that serves one page and the
// stream of the screen's frames to at most 16 viewers holding the access token. What a
// page may send is bounded: the keys the screen in use offers (unless --serve-control=none)
// and its phone's clock, which kov only compares with its own.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lang/Catalogue.h"
#include "machine/Console.h"
#include "platform/ScreenKeys.h"

namespace kov::web {

// What a page may do with the program's keys.
enum class ServeControl { keys, none, all };

// How long the server waits for clients; the tests shorten them.
struct ServeLimits {
  // A connection has this long from its arrival to hand in its request's headers.
  std::chrono::milliseconds headerDeadline{3000};
  // A stream that takes no byte for this long is cut (whole seconds).
  std::chrono::seconds stall{5};
  // A stream whose page has not said for this long that it still reads is cut.
  std::chrono::milliseconds silentPage{5000};
  // With nothing new, a comment line this often shows that the stream still stands.
  std::chrono::milliseconds keepAlive{3000};
  // A connection turned away (its address already has its share waiting) is held this
  // long, unread, before it is closed, so that turning clients away costs next to nothing.
  std::chrono::milliseconds turnedAway{2000};
};

struct ServeSettings {
  std::string address = "127.0.0.1";
  int port = 8025;          // 0: any free port (tests)
  std::string token;        // the access token every request must carry
  bool night = false;       // the page starts in the night tint
  ServeControl control = ServeControl::keys;
  Catalogue catalogue;      // the language of the notices the server makes
  ServeLimits limits;
};

constexpr int kMaxViewers = 16;
// Connections from one client address that may wait for their request at once.
constexpr std::size_t kWaitingPerAddress = 32;
// How far the board's clock may differ from a phone's before it is said.
constexpr std::chrono::milliseconds kClockTolerance{2000};

// A page's report of its phone's clock, as the board shows it.
struct ClockReport {
  std::int64_t behindMs = 0;  // the board minus the phone: negative when the board is behind
  std::string notice;         // empty within kClockTolerance
  std::chrono::steady_clock::time_point when;
};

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
  // Program thread: the keys pages sent since the last call, oldest first, by name.
  virtual std::vector<std::string> takeKeys() = 0;
  // The keys the screen in use offers; pages are told when they change.
  virtual KeyOffers& keyOffers() = 0;
  // The latest report of a phone's clock, if any page has sent one.
  virtual std::optional<ClockReport> clockReport() const = 0;
  // A descriptor that becomes readable when the program should publish or take keys now
  // (a new viewer waits for its first picture, a key came); reading it is the caller's.
  virtual int wakeDescriptor() const = 0;
  // Makes that descriptor readable at `when` too (a notice of the local screen ends then).
  virtual void wakeAt(std::chrono::steady_clock::time_point when) = 0;
  // Ends every stream and the server; safe to call twice.
  virtual void stop() = 0;
};

// Whether an address to bind reaches only this machine.
bool isLoopback(const std::string& address);

}  // namespace kov::web
