#include "host/web/WebView.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "records/ProgramEnd.h"
#include "host/web/FrameFeed.h"
#include "host/web/Listener.h"
#include "host/web/PageControl.h"
#include "host/web/RequestGuard.h"
#include "host/web/ServeToken.h"
#include "host/web/ServerThreads.h"
#include "host/web/WebPage.h"

namespace kov::web {
namespace {

using Clock = std::chrono::steady_clock;

// At most this many connections wait for their request's headers at once (a newcomer
// pushes out the one that waited longest), and at most this many are held turned away.
constexpr std::size_t kMaxWaiting = 1024;
constexpr std::size_t kMaxTurnedAway = 4096;
constexpr unsigned kMaxConnections = kMaxWaiting + kMaxViewers + 64;
// Each connection's memory for its request and the headers of its answer: room for 8 KB
// of request headers (the cookies a browser sends for the address, long queries) beside
// the answer's own; beyond that the request is refused with 431.
constexpr std::size_t kConnectionMemory = 16 * 1024;
// The body of a POST from the page: a key's name, or two numbers.
constexpr std::size_t kMaxBody = 256;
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

// The client's address of an accepted connection, as the guard counts it.
std::string clientAddress(const sockaddr_storage& peer) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (peer.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
  else if (peer.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text, sizeof text);
  return text;
}

std::int64_t boardClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A whole number of at most 15 digits (a sign allowed), or nothing.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
  std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  if (text.size() == i || text.size() - i > 15) return std::nullopt;
  for (std::size_t j = i; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return std::nullopt;
  return std::stoll(text);
}

// Room for every connection the limits allow, where the system lets us have it.
void roomForConnections() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  const rlim_t wanted = kMaxConnections + kMaxTurnedAway + 128;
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
  std::uint64_t keysSent = 0;            // the generation of the key list last sent
  std::shared_ptr<const Frame> frame;    // holds `message` while it goes out
  std::string own;                       // a message of this viewer's own (the key list)
  const char* message = kRetry;          // first the browser's delay before it reconnects
  std::size_t length = sizeof kRetry - 1, offset = 0;
  Clock::time_point lastMessage = Clock::now();
  std::string id;                        // the name its page gives it in /alive
  Clock::time_point lastAlive = Clock::now();
  bool suspended = false;  // waiting for a frame, out of the server's loop
  bool gone = false;       // its browser closed the stream
};

// A POST's body as it comes in, for the answer after its end.
struct Upload {
  std::string path;
  std::string key, phoneMs, rttMs;
  bool malformed = false;
  MHD_PostProcessor* form = nullptr;
  ~Upload() {
    if (form) MHD_destroy_post_processor(form);
  }
};

class MhdWebView : public WebView, public KeyOffers {
 public:
  explicit MhdWebView(const ServeSettings& settings)
      : settings_(settings),
        guard_(kMaxWaiting, kWaitingPerAddress, settings.limits.headerDeadline),
        listener_(listenOn(settings.address, settings.port)) {
    feed_.setWatched(false);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    programWake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ::fcntl(listener_.socket, F_SETFL, ::fcntl(listener_.socket, F_GETFL) | O_NONBLOCK);
    if (wake_ < 0 || programWake_ < 0) {
      const std::string why = std::strerror(errno);
      closeOwn();
      throw FatalError("cannot serve: " + why);
    }
    roomForConnections();
    AsynchronousSignalsBlocked blocked;  // for the threads started here
    // The keeper's thread takes the connections from the listening socket and hands the
    // server those that may wait for their request.
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                           MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC;
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &MhdWebView::onRequest, this,
                               MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
                               MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(settings.limits.stall.count()),
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
                               MHD_OPTION_NOTIFY_CONNECTION, &MhdWebView::onConnection, this,
                               MHD_OPTION_NOTIFY_COMPLETED, &MhdWebView::onCompleted, this,
                               MHD_OPTION_END);
    if (!daemon_) {
      closeOwn();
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

  std::vector<std::string> takeKeys() override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys = std::move(keys_);
    keys_.clear();
    return keys;
  }

  KeyOffers& keyOffers() override { return *this; }

  void offer(const ScreenKeys& keys) override {
    std::lock_guard lock(mutex_);
    if (keys == offer_) return;
    offer_ = keys;
    ++keysGeneration_;
    keysMessage_ = "event: keys\ndata: " + keysJson(settings_.control, offer_) + "\n\n";
    poke();
  }

  std::optional<ClockReport> clockReport() const override {
    std::lock_guard lock(mutex_);
    return clock_;
  }

  int wakeDescriptor() const override { return programWake_; }

  void wakeAt(Clock::time_point when) override {
    std::lock_guard lock(mutex_);
    wakes_.push_back(when);
    poke();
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
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    for (const auto& [socket, until] : turnedAway_) ::close(socket);
    turnedAway_.clear();
    closeOwn();
    std::lock_guard lock(mutex_);
    viewers_.clear();
  }

 private:
  void closeOwn() {
    if (listener_.socket >= 0) ::close(listener_.socket);
    listener_.socket = -1;
    for (int* fd : {&wake_, &programWake_})
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
  }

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
      // Until the server's thread has taken it: its first call to us comes at once, or later
      // on a busy machine (5 s at most).
      for (int i = 0; i < 5000 && !called_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(s);
  }

  static void onConnection(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    openFaults();
    auto& view = *static_cast<MhdWebView*>(self);
    view.called_ = true;
    if (code == MHD_CONNECTION_NOTIFY_STARTED) return;
    std::lock_guard lock(view.mutex_);
    view.guard_.forget(socketOf(connection));
    view.viewers_.erase(connection);
    view.feed_.setWatched(view.liveViewers() > 0);
  }

  static void onCompleted(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    if (*context && *context != &answered) delete static_cast<Upload*>(*context);
    *context = nullptr;
  }

  static inline int answered;  // the context of a request whose answer is queued

  static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* data, std::size_t* uploadSize, void** context) {
    auto& view = *static_cast<MhdWebView*>(self);
    try {
      if (*context == &answered) {
        *uploadSize = 0;  // a body after the answer is not read
        return MHD_YES;
      }
      if (*context) return view.upload(connection, *static_cast<Upload*>(*context), data, uploadSize, context);
      return view.answer(connection, url, method, context);
    } catch (...) {
      return MHD_NO;  // the connection is closed; the program goes on
    }
  }

  // Every request is checked in this order, so that nothing is told to one without the
  // token: the token, the path, the method.
  MHD_Result answer(MHD_Connection* connection, const std::string& path, const std::string& method, void** context) {
    {
      std::lock_guard lock(mutex_);
      guard_.forget(socketOf(connection));
    }
    *context = &answered;
    const char* token = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "token");
    if (!token || !sameToken(token, settings_.token)) return plain(connection, 403, kForbidden);
    const bool get = path == "/" || path == "/events" || path == "/alive" || path == "/keys";
    const bool post = path == "/key" || path == "/clock";
    if (!get && !post) return plain(connection, 404, "404 not found\n");
    if (get && method != "GET") return plain(connection, 405, "405 method not allowed\n", {{"Allow", "GET"}});
    if (post && method != "POST") return plain(connection, 405, "405 method not allowed\n", {{"Allow", "POST"}});
    if (post) return startUpload(connection, path, context);
    if (path == "/") return page(connection);
    if (path == "/keys") return json(connection, 200, currentKeysJson());
    const std::string id = streamId(connection);
    if (path == "/alive") return alive(connection, id);
    const char* tint = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "tint");
    return stream(connection, tint && std::strcmp(tint, "night") == 0 ? Tint::night : Tint::day, id);
  }

  // ---- the page's POSTs: a small form, read with the library's form reader ----

  MHD_Result startUpload(MHD_Connection* connection, const std::string& path, void** context) {
    auto made = std::make_unique<Upload>();
    made->path = path;
    made->form = MHD_create_post_processor(connection, 1024, &MhdWebView::onField, made.get());
    if (!made->form) return plain(connection, 400, "400 the body is not a form (application/x-www-form-urlencoded)\n");
    *context = made.release();
    return MHD_YES;
  }

  static MHD_Result onField(void* upload, MHD_ValueKind, const char* name, const char*, const char*, const char*,
                            const char* data, std::uint64_t offset, std::size_t size) {
    Upload& u = *static_cast<Upload*>(upload);
    std::string* field = std::strcmp(name, "key") == 0       ? &u.key
                         : std::strcmp(name, "phoneMs") == 0 ? &u.phoneMs
                         : std::strcmp(name, "rttMs") == 0   ? &u.rttMs
                                                             : nullptr;
    if (!field) return MHD_YES;  // another field is no harm
    if (offset + size > 64) {
      u.malformed = true;
      return MHD_NO;
    }
    field->append(data, size);
    return MHD_YES;
  }

  MHD_Result upload(MHD_Connection* connection, Upload& u, const char* data, std::size_t* size, void** context) {
    if (*size > 0) {
      if (*size > kMaxBody || MHD_post_process(u.form, data, *size) != MHD_YES) u.malformed = true;
      *size = 0;
      return MHD_YES;
    }
    // The body has come whole: the answer.
    const std::unique_ptr<Upload> done(&u);
    *context = &answered;
    if (u.malformed) return plain(connection, 400, "400 malformed body\n");
    return u.path == "/key" ? key(connection, u) : clock(connection, u);
  }

  MHD_Result key(MHD_Connection* connection, const Upload& u) {
    if (u.key.empty()) return plain(connection, 400, "400 the body names no key (key=NAME)\n");
    {
      std::lock_guard lock(mutex_);
      if (!keyAllowed(settings_.control, offer_, u.key) || keys_.size() >= 16)
        return plain(connection, 403, "403 this key is not taken from the page now\n");
      keys_.push_back(u.key);
    }
    wakeProgram();
    return queue(connection, 204, MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT), {});
  }

  MHD_Result clock(MHD_Connection* connection, const Upload& u) {
    const std::optional<std::int64_t> phone = wholeNumber(u.phoneMs), rtt = wholeNumber(u.rttMs.empty() ? "0" : u.rttMs);
    if (!phone || !rtt || *rtt < 0 || *rtt > 600000)
      return plain(connection, 400, "400 write phoneMs=<ms since 1970 UTC>&rttMs=<ms>\n");
    const ClockReport report = compareClocks(boardClockMs(), *phone, *rtt, settings_.catalogue);
    {
      std::lock_guard lock(mutex_);
      clock_ = report;
    }
    return json(connection, 200, clockJson(report));
  }

  std::string currentKeysJson() const {
    std::lock_guard lock(mutex_);
    return keysJson(settings_.control, offer_);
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

  static MHD_Result json(MHD_Connection* connection, int status, const std::string& text) {
    MHD_Response* response =
        MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    return queue(connection, status, response, {{"Content-Type", "application/json"}});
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
      viewer->keysSent = keysGeneration_;  // the page has just asked for the list
      viewers_[connection] = std::move(made);
      feed_.setWatched(true);
    }
    // The program makes the first picture now, not at its next change.
    wakeProgram();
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
    if (v.offset >= v.length) {
      std::shared_ptr<const Frame> frame;
      bool whole = false;
      {
        std::lock_guard lock(mutex_);
        if (v.gone) return MHD_CONTENT_READER_END_WITH_ERROR;
        if (stopping_ || feed_.closed()) return MHD_CONTENT_READER_END_OF_STREAM;
        // Looked at under the lock, so that no frame comes between the look and the wait.
        if (!nextMessage(v, frame, whole)) {
          v.suspended = true;
          MHD_suspend_connection(v.connection);
          return 0;
        }
      }
      // A frame's message is encoded outside the lock: nobody waits for its PNGs.
      if (frame) {
        const std::string& m = whole ? frame->wholeMessage(v.tint) : frame->changeMessage(v.tint);
        v.frame = std::move(frame);
        v.message = m.data();
        v.length = m.size();
      }
    }
    const std::size_t n = std::min(room, v.length - v.offset);
    std::memcpy(buffer, v.message + v.offset, n);
    v.offset += n;
    return static_cast<ssize_t>(n);
  }

  // Under mutex_: what the stream sends next. A changed key list first; then a frame (in
  // `frame`, for the caller to encode: a viewer that missed frames, or has none yet, gets
  // the picture whole, once); with nothing new for a while, a line that shows the stream
  // still stands. False when there is nothing to send.
  bool nextMessage(Viewer& v, std::shared_ptr<const Frame>& frame, bool& whole) {
    const Clock::time_point now = Clock::now();
    if (v.keysSent != keysGeneration_) {
      v.keysSent = keysGeneration_;
      v.frame.reset();
      v.own = keysMessage_;
      v.message = v.own.data();
      v.length = v.own.size();
    } else if ((frame = v.sent == 0 ? feed_.latest() : feed_.newer(v.sent))) {
      whole = v.sent == 0 || frame->number() != v.sent + 1;
      v.sent = frame->number();
      v.frame.reset();
      v.message = kStill;  // until the caller has the frame's message
      v.length = 0;
    } else if (now - v.lastMessage >= settings_.limits.keepAlive) {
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
      if (!viewer->gone && (hungUp(viewer->socket) || viewer->lastAlive + settings_.limits.silentPage <= now))
        cut(*viewer);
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

  void wakeProgram() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(programWake_, &one, sizeof one);
  }

  // ---- the keeper's thread: newcomers, deadlines, and the streams woken for new frames ----

  // Takes every connection that waits on the listening socket: one whose address has its
  // share waiting is held, unread, and closed later; the others go to the server.
  void takeNewcomers(Clock::time_point now) {
    for (;;) {
      sockaddr_storage peer{};
      socklen_t size = sizeof peer;
      const int s = ::accept4(listener_.socket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (s < 0) {
        // No descriptor free: the longest held goes, or the next round waits a moment, so
        // that a full table never makes the keeper spin.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          if (!turnedAway_.empty()) {
            ::close(turnedAway_.front().first);
            turnedAway_.pop_front();
            continue;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;  // none left
      }
      const std::string address = clientAddress(peer);
      bool admitted = false;
      {
        std::lock_guard lock(mutex_);
        if (guard_.admits(address)) {
          admitted = true;
          for (const int socket : guard_.arrived(s, address, now)) ::shutdown(socket, SHUT_RDWR);
        }
      }
      if (!admitted) {
        if (turnedAway_.size() >= kMaxTurnedAway) {
          ::close(s);
        } else {
          turnedAway_.emplace_back(s, now + settings_.limits.turnedAway);
        }
        continue;
      }
      if (MHD_add_connection(daemon_, s, reinterpret_cast<sockaddr*>(&peer), size) != MHD_YES) {
        std::lock_guard lock(mutex_);  // the server has closed it
        guard_.forget(s);
      }
    }
  }

  void keep() {
    for (;;) {
      int timeout = -1;
      const Clock::time_point now = Clock::now();
      while (!turnedAway_.empty() && turnedAway_.front().second <= now) {
        ::close(turnedAway_.front().first);
        turnedAway_.pop_front();
      }
      try {
        std::lock_guard lock(mutex_);
        for (const int socket : guard_.overdue(now)) ::shutdown(socket, SHUT_RDWR);
        noteHangUps(now);
        std::optional<Clock::time_point> next = guard_.nextDeadline();
        const auto earliest = [&](Clock::time_point t) {
          if (!next || t < *next) next = t;
        };
        if (!turnedAway_.empty()) earliest(turnedAway_.front().second);
        const auto due = std::remove_if(wakes_.begin(), wakes_.end(), [&](Clock::time_point t) { return t <= now; });
        if (due != wakes_.end()) wakeProgram();
        wakes_.erase(due, wakes_.end());
        for (const Clock::time_point t : wakes_) earliest(t);
        for (auto& [connection, viewer] : viewers_) {
          Viewer& v = *viewer;
          if (v.gone) continue;
          earliest(v.lastAlive + settings_.limits.silentPage);
          if (!v.suspended) continue;
          const Clock::time_point due = v.lastMessage + settings_.limits.keepAlive;
          if (feed_.closed() || due <= now || feed_.newer(v.sent) || v.keysSent != keysGeneration_) {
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
      pollfd p[2] = {{wake_, POLLIN, 0}, {listener_.socket, POLLIN, 0}};
      if (::poll(p, 2, timeout) > 0) {
        if (p[0].revents) {
          std::uint64_t count;
          [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
        }
        if (p[1].revents) {
          try {
            takeNewcomers(Clock::now());
          } catch (...) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // no memory: later
          }
        }
      }
    }
  }

  ServeSettings settings_;
  FrameFeed feed_;
  mutable std::mutex mutex_;
  RequestGuard guard_;
  std::unordered_map<MHD_Connection*, std::unique_ptr<Viewer>> viewers_;
  ScreenKeys offer_;
  std::uint64_t keysGeneration_ = 0;
  std::string keysMessage_;
  std::vector<std::string> keys_;
  std::optional<ClockReport> clock_;
  std::vector<Clock::time_point> wakes_;  // when to wake the program (see wakeAt)
  bool stopping_ = false;
  Listener listener_;
  std::deque<std::pair<int, Clock::time_point>> turnedAway_;  // the keeper's alone
  int wake_ = -1, programWake_ = -1;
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
