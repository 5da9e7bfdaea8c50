#include "host/web/WebView.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <microhttpd.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "host/web/FrameFeed.h"
#include "host/web/Listener.h"
#include "host/web/RequestGuard.h"
#include "host/web/ServeToken.h"
#include "host/web/ServerThreads.h"
#include "host/web/WebPage.h"
#include "records/ProgramEnd.h"

namespace kov::web {
namespace {

using Clock = std::chrono::steady_clock;

// A connection has this long from its arrival to hand in its request's headers, and at
// most this many wait for that at once (a newcomer pushes out the one that waited longest).
constexpr std::chrono::milliseconds kHeaderDeadline{3000};
constexpr std::size_t kMaxWaiting = 1024;
constexpr unsigned kMaxConnections = kMaxWaiting + kMaxViewers + 64;
// Each connection's memory for its request: the headers end within 8 KB, or the request
// is refused.
constexpr std::size_t kConnectionMemory = 8192;
// A stream that takes no byte for this long is cut.
constexpr unsigned kStallSeconds = 5;
// With nothing new, a comment line now and then shows that the stream still stands.
constexpr std::chrono::milliseconds kKeepAlive{3000};
// The page says every 2 s that it still reads its stream (a request to /alive); a stream
// whose page has said nothing for this long is cut, however much its socket still takes.
constexpr std::chrono::milliseconds kSilentPage{5000};
// The bytes kov keeps in flight to one viewer: a whole picture and a little more.
constexpr int kViewerSendBuffer = 64 * 1024;

constexpr char kRetry[] = "retry: 2000\n\n";
constexpr char kStill[] = ":\n\n";
constexpr char kForbidden[] =
    "403 forbidden: this address needs its access token.\n"
    "Open the address that kov shows, with ?token=... at its end.\n";

int socketOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  return info ? info->connect_fd : -1;
}

// A socket whose peer has closed (or sent anything, which a stream's browser never does).
bool hungUp(int socket) {
  pollfd p{socket, POLLIN | POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0;
}

// Room for every connection the limits allow, where the system lets us have it.
void roomForConnections() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  const rlim_t wanted = kMaxConnections + 128;
  if (files.rlim_cur >= wanted) return;
  files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, files.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &files);
}

class MhdWebView;

// One viewer's stream: what it has been sent and what is on its way.
struct Viewer {
  MhdWebView* view = nullptr;
  MHD_Connection* connection = nullptr;
  int socket = -1;
  Tint tint = Tint::day;
  std::uint64_t sent = 0;                // the number of the last frame sent, 0 before the first
  std::shared_ptr<const Frame> frame;    // holds `message` while it goes out
  const char* message = kRetry;          // first the browser's delay before it reconnects
  std::size_t length = sizeof kRetry - 1, offset = 0;
  Clock::time_point lastMessage = Clock::now();
  std::string id;                        // the name its page gives it in /alive
  Clock::time_point lastAlive = Clock::now();
  bool suspended = false;  // waiting for a frame, out of the server's loop
  bool gone = false;       // its browser closed the stream
};

class MhdWebView : public WebView {
 public:
  explicit MhdWebView(const ServeSettings& settings)
      : settings_(settings), guard_(kMaxWaiting, kHeaderDeadline), listener_(listenOn(settings.address, settings.port)) {
    feed_.setWatched(false);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
      ::close(listener_.socket);
      throw FatalError(std::string("cannot serve: ") + std::strerror(errno));
    }
    roomForConnections();
    AsynchronousSignalsBlocked blocked;  // for the threads started here
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                           (listener_.family == AF_INET6 ? MHD_USE_IPv6 : 0);
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &MhdWebView::onRequest, this,
                               MHD_OPTION_LISTEN_SOCKET, listener_.socket,
                               MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
                               MHD_OPTION_CONNECTION_TIMEOUT, kStallSeconds,
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
                               MHD_OPTION_NOTIFY_CONNECTION, &MhdWebView::onConnection, this,
                               MHD_OPTION_END);
    if (!daemon_) {
      ::close(listener_.socket);
      ::close(wake_);
      throw FatalError("cannot serve on " + settings.address + ": the HTTP server does not start");
    }
    keeper_ = std::thread([this] { keep(); });
    callOnce();
  }

  ~MhdWebView() override { stop(); }

  int port() const override { return listener_.port; }

  bool publish(const Console& console, bool mayWait) override {
    if (!feed_.publish(console, mayWait)) return false;
    poke();
    return true;
  }

  int viewers() const override {
    std::lock_guard lock(mutex_);
    return liveViewers();
  }

  void stop() override {
    if (stopped_.exchange(true)) return;
    feed_.close();
    poke();
    if (keeper_.joinable()) keeper_.join();
    {
      // Every stream comes back into the server's loop, to end there.
      std::lock_guard lock(mutex_);
      stopping_ = true;
      resumeAll();
    }
    // A moment for the streams to end in order (a browser then reconnects quietly); one
    // that cannot is closed with the server.
    for (int i = 0; i < 20; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (viewers_.empty()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Quiesced first, the listening socket stays ours to close.
    const MHD_socket listening = MHD_quiesce_daemon(daemon_);
    MHD_stop_daemon(daemon_);
    if (listening != MHD_INVALID_SOCKET) ::close(listening);
    ::close(wake_);
    std::lock_guard lock(mutex_);
    viewers_.clear();
  }

 private:
  // ---- the server's thread ----

  // One connection of our own at the start, so that the server's thread has been in our
  // code (and opened the faults, see onConnection) before anyone else comes.
  void callOnce() const {
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    if (::getsockname(listener_.socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return;
    if (bound.ss_family == AF_INET) {
      auto& a = reinterpret_cast<sockaddr_in&>(bound);
      if (a.sin_addr.s_addr == htonl(INADDR_ANY)) a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else if (bound.ss_family == AF_INET6) {
      auto& a = reinterpret_cast<sockaddr_in6&>(bound);
      if (IN6_IS_ADDR_UNSPECIFIED(&a.sin6_addr)) a.sin6_addr = in6addr_loopback;
    }
    const int s = ::socket(bound.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    if (::connect(s, reinterpret_cast<sockaddr*>(&bound), size) == 0) {
      // Until the server's thread has taken it: its first call to us is at once.
      for (int i = 0; i < 100 && !called_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(s);
  }

  static void onConnection(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    openFaults();
    auto& view = *static_cast<MhdWebView*>(self);
    view.called_ = true;
    std::lock_guard lock(view.mutex_);
    try {
      if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        for (const int socket : view.guard_.arrived(connection, socketOf(connection), Clock::now()))
          ::shutdown(socket, SHUT_RDWR);
        view.poke();
      } else {
        view.guard_.forget(connection);
        view.viewers_.erase(connection);
        view.feed_.setWatched(view.liveViewers() > 0);
      }
    } catch (...) {
      // No room to keep track of a newcomer: it is not served.
      if (code == MHD_CONNECTION_NOTIFY_STARTED) ::shutdown(socketOf(connection), SHUT_RDWR);
    }
  }

  static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char*, std::size_t* uploadSize, void** context) {
    static int answered;
    if (*context == &answered) {
      *uploadSize = 0;  // a body after the answer is not read
      return MHD_YES;
    }
    *context = &answered;
    try {
      return static_cast<MhdWebView*>(self)->answer(connection, url, method);
    } catch (...) {
      return MHD_NO;  // the connection is closed; the program goes on
    }
  }

  // Every request is checked in this order, so that nothing is told to one without the
  // token: the token, the path, the method.
  MHD_Result answer(MHD_Connection* connection, const std::string& path, const std::string& method) {
    {
      std::lock_guard lock(mutex_);
      guard_.forget(connection);
    }
    const char* token = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "token");
    if (!token || !sameToken(token, settings_.token)) return plain(connection, 403, kForbidden);
    if (path != "/" && path != "/events" && path != "/alive") return plain(connection, 404, "404 not found\n");
    if (method != "GET") return plain(connection, 405, "405 method not allowed\n", {{"Allow", "GET"}});
    if (path == "/") return page(connection);
    const std::string id = streamId(connection);
    if (path == "/alive") return alive(connection, id);
    const char* tint = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "tint");
    return stream(connection, tint && std::strcmp(tint, "night") == 0 ? Tint::night : Tint::day, id);
  }

  using Headers = std::initializer_list<std::pair<const char*, const char*>>;

  static MHD_Result queue(MHD_Connection* connection, int status, MHD_Response* response, Headers headers) {
    if (!response) return MHD_NO;
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"Cache-Control", "no-store"},
                                      {"Referrer-Policy", "no-referrer"},
                                      {"X-Content-Type-Options", "nosniff"},
                                      {"X-Frame-Options", "DENY"},
                                      {"Connection", "close"}})
      MHD_add_response_header(response, name, value);
    for (const auto& [name, value] : headers) MHD_add_response_header(response, name, value);
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return queued;
  }

  static MHD_Result plain(MHD_Connection* connection, int status, const char* text, Headers headers = {}) {
    MHD_Response* response =
        MHD_create_response_from_buffer(std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    if (response) MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
    return queue(connection, status, response, headers);
  }

  MHD_Result page(MHD_Connection* connection) const {
    const std::string html = pageHtml(settings_.night);
    MHD_Response* response =
        MHD_create_response_from_buffer(html.size(), const_cast<char*>(html.data()), MHD_RESPMEM_MUST_COPY);
    return queue(connection, 200, response,
                 {{"Content-Type", "text/html; charset=utf-8"},
                  {"Content-Security-Policy",
                   "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'"}});
  }

  // The name a page gives its stream: up to 32 letters and digits.
  static std::string streamId(MHD_Connection* connection) {
    const char* id = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "stream");
    if (!id) return {};
    const std::string s = id;
    const bool fit = !s.empty() && s.size() <= 32 && std::all_of(s.begin(), s.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    return fit ? s : std::string();
  }

  MHD_Result alive(MHD_Connection* connection, const std::string& id) {
    {
      std::lock_guard lock(mutex_);
      if (!id.empty())
        for (auto& [c, viewer] : viewers_)
          if (viewer->id == id) viewer->lastAlive = Clock::now();
    }
    return queue(connection, 204, MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT), {});
  }

  MHD_Result stream(MHD_Connection* connection, Tint tint, const std::string& id) {
    Viewer* viewer = nullptr;
    {
      std::lock_guard lock(mutex_);
      noteHangUps(Clock::now());
      if (stopping_) return MHD_NO;
      if (liveViewers() >= kMaxViewers) {
        resumeAll();  // the streams whose browser went away end now
        return plain(connection, 503, "503 too many viewers\n", {{"Retry-After", "10"}});
      }
      auto made = std::make_unique<Viewer>();
      viewer = made.get();
      viewer->view = this;
      viewer->connection = connection;
      viewer->socket = socketOf(connection);
      viewer->tint = tint;
      viewer->id = id;
      viewers_[connection] = std::move(made);
      feed_.setWatched(true);
    }
    ::setsockopt(viewer->socket, SOL_SOCKET, SO_SNDBUF, &kViewerSendBuffer, sizeof kViewerSendBuffer);
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024, &MhdWebView::onWritable,
                                                               viewer, nullptr);
    return queue(connection, 200, response, {{"Content-Type", "text/event-stream"}, {"X-Accel-Buffering", "no"}});
  }

  static ssize_t onWritable(void* viewer, std::uint64_t, char* buffer, std::size_t room) {
    Viewer& v = *static_cast<Viewer*>(viewer);
    try {
      return v.view->write(v, buffer, room);
    } catch (...) {
      return MHD_CONTENT_READER_END_WITH_ERROR;
    }
  }

  // The next bytes of a stream; with nothing to send the stream waits out of the server's
  // loop until the keeper wakes it.
  ssize_t write(Viewer& v, char* buffer, std::size_t room) {
    if (v.offset >= v.length && !nextMessage(v)) {
      std::lock_guard lock(mutex_);
      if (v.gone) return MHD_CONTENT_READER_END_WITH_ERROR;
      if (stopping_ || feed_.closed()) return MHD_CONTENT_READER_END_OF_STREAM;
      // Looked at again under the lock, so that no frame comes between the look and the wait.
      if (!nextMessage(v)) {
        v.suspended = true;
        MHD_suspend_connection(v.connection);
        return 0;
      }
    }
    const std::size_t n = std::min(room, v.length - v.offset);
    std::memcpy(buffer, v.message + v.offset, n);
    v.offset += n;
    return static_cast<ssize_t>(n);
  }

  // A viewer that missed frames (or has none yet) gets the picture whole, once.
  bool nextMessage(Viewer& v) const {
    const Clock::time_point now = Clock::now();
    if (std::shared_ptr<const Frame> frame = v.sent == 0 ? feed_.latest() : feed_.newer(v.sent)) {
      const std::string& m = v.sent != 0 && frame->number() == v.sent + 1 ? frame->changeMessage(v.tint)
                                                                          : frame->wholeMessage(v.tint);
      v.frame = std::move(frame);
      v.sent = v.frame->number();
      v.message = m.data();
      v.length = m.size();
    } else if (now - v.lastMessage >= kKeepAlive) {
      v.frame.reset();
      v.message = kStill;
      v.length = sizeof kStill - 1;
    } else {
      return false;
    }
    v.offset = 0;
    v.lastMessage = now;
    return true;
  }

  // ---- shared, under mutex_ ----

  int liveViewers() const {
    return static_cast<int>(std::count_if(viewers_.begin(), viewers_.end(), [](const auto& v) { return !v.second->gone; }));
  }

  // A stream whose browser closed it, or whose page has gone silent, ends now: out of the
  // count at once, and back in the server's loop to be closed there.
  void cut(Viewer& v) {
    v.gone = true;
    ::shutdown(v.socket, SHUT_RDWR);
    if (v.suspended) {
      v.suspended = false;
      MHD_resume_connection(v.connection);
    }
  }

  void noteHangUps(Clock::time_point now) {
    for (auto& [connection, viewer] : viewers_)
      if (!viewer->gone && (hungUp(viewer->socket) || viewer->lastAlive + kSilentPage <= now)) cut(*viewer);
    feed_.setWatched(liveViewers() > 0);
  }

  void resumeAll() {
    for (auto& [connection, viewer] : viewers_)
      if (viewer->suspended) {
        viewer->suspended = false;
        MHD_resume_connection(connection);
      }
  }

  // ---- any thread ----

  void poke() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }

  // ---- the keeper's thread: deadlines, and the streams woken for new frames ----

  void keep() {
    for (;;) {
      int timeout = -1;
      try {
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        for (const int socket : guard_.overdue(now)) ::shutdown(socket, SHUT_RDWR);
        noteHangUps(now);
        std::optional<Clock::time_point> next = guard_.nextDeadline();
        const auto earliest = [&](Clock::time_point t) {
          if (!next || t < *next) next = t;
        };
        for (auto& [connection, viewer] : viewers_) {
          Viewer& v = *viewer;
          if (v.gone) continue;
          earliest(v.lastAlive + kSilentPage);
          if (!v.suspended) continue;
          const Clock::time_point due = v.lastMessage + kKeepAlive;
          if (feed_.closed() || due <= now || feed_.newer(v.sent)) {
            v.suspended = false;
            MHD_resume_connection(connection);
          } else {
            earliest(due);
          }
        }
        if (stopped_) return;
        if (next)
          timeout = static_cast<int>(
              std::chrono::ceil<std::chrono::milliseconds>(std::max(*next - now, Clock::duration::zero())).count());
      } catch (...) {
        timeout = 100;  // no memory for this round: the next one comes soon
      }
      pollfd p{wake_, POLLIN, 0};
      if (::poll(&p, 1, timeout) > 0) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
      }
    }
  }

  ServeSettings settings_;
  FrameFeed feed_;
  mutable std::mutex mutex_;
  RequestGuard guard_;
  std::unordered_map<MHD_Connection*, std::unique_ptr<Viewer>> viewers_;
  bool stopping_ = false;
  Listener listener_;
  int wake_ = -1;
  MHD_Daemon* daemon_ = nullptr;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> called_{false};  // the server's thread has been in onConnection
  std::thread keeper_;
};

}  // namespace

std::unique_ptr<WebView> WebView::start(const ServeSettings& settings) { return std::make_unique<MhdWebView>(settings); }

bool isLoopback(const std::string& address) {
  if (address == "localhost" || address == "::1") return true;
  in_addr a{};
  return inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

}  // namespace kov::web
