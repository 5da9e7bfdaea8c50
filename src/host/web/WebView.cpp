#include "host/web/WebView.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "records/ProgramEnd.h"
#include "host/web/FrameFeed.h"
#include "host/web/ServeToken.h"
#include "host/web/WebPage.h"

namespace kov::web {
namespace {

// Threads enough for every stream plus the short answers around them (the page, 403,
// 503) while the streams run.
constexpr int kThreads = kMaxViewers + 8;
constexpr std::size_t kMaxHeaderBytes = 8192;
// A viewer that takes no bytes for this long is cut; so is a connection that sends no
// request for this long.
constexpr int kTimeoutSeconds = 5;
// With nothing new, a comment line now and then shows that the stream still stands.
constexpr std::chrono::milliseconds kKeepAlive{10000};

std::size_t headerBytes(const httplib::Request& req) {
  std::size_t n = req.method.size() + req.target.size() + 12;
  for (const auto& [name, value] : req.headers) n += name.size() + value.size() + 4;
  return n;
}

void plain(httplib::Response& res, int status, const char* text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

class HttpWebView : public WebView {
 public:
  explicit HttpWebView(const ServeSettings& settings) : settings_(settings) {
    server_.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // The port is ours alone: a second kov (or anyone else) on it is refused, never
    // handed a share of the connections.
    server_.set_socket_options([](socket_t sock) {
      const int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_.set_read_timeout(kTimeoutSeconds, 0);
    server_.set_write_timeout(kTimeoutSeconds, 0);
    server_.set_keep_alive_timeout(kTimeoutSeconds);
    server_.set_keep_alive_max_count(100);
    server_.set_payload_max_length(kMaxHeaderBytes);
    server_.set_default_headers({{"Cache-Control", "no-store"},
                                 {"Referrer-Policy", "no-referrer"},
                                 {"X-Content-Type-Options", "nosniff"},
                                 {"X-Frame-Options", "DENY"}});
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return admit(req, res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
    });
    server_.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Security-Policy",
                     "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'");
      res.set_content(pageHtml(settings_.night), "text/html; charset=utf-8");
    });
    server_.Get("/events", [this](const httplib::Request& req, httplib::Response& res) { stream(req, res); });

    const bool bound = settings_.port == 0 ? (port_ = server_.bind_to_any_port(settings_.address)) > 0
                                           : server_.bind_to_port(settings_.address, port_ = settings_.port);
    if (!bound)
      throw FatalError("cannot serve on " + settings_.address + ":" + std::to_string(settings_.port) +
                       " (address in use or not of this machine)");
    thread_ = std::thread([this] {
      // Signals are the program's business: the server's threads never take them.
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      server_.listen_after_bind();
      listenEnded_ = true;
    });
    // A stop before the server runs would not reach it: start only once it runs.
    while (!server_.is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~HttpWebView() override { stop(); }

  int port() const override { return port_; }

  std::string pageAddress() const override {
    std::string host = settings_.address;
    if (host == "0.0.0.0" || host.empty()) host = "ADDRESS-OF-THIS-MACHINE";
    if (host == "::") host = "[ADDRESS-OF-THIS-MACHINE]";
    else if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port_) + "/?token=" + settings_.token;
  }

  bool publish(const Console& console, bool mayWait) override { return feed_.publish(console, mayWait); }

  void stop() override {
    if (stopped_.exchange(true)) return;
    feed_.close();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Every request is checked in this order, so that nothing is told to one without the
  // token: the size of its headers, the token, the path, the method.
  bool admit(const httplib::Request& req, httplib::Response& res) const {
    if (headerBytes(req) > kMaxHeaderBytes) {
      plain(res, 431, "request headers too large\n");
      res.set_header("Connection", "close");
      return false;
    }
    if (!req.has_param("token") || !sameToken(req.get_param_value("token"), settings_.token)) {
      plain(res, 403, "forbidden\n");
      return false;
    }
    if (req.path != "/" && req.path != "/events") {
      plain(res, 404, "not found\n");
      return false;
    }
    if (req.method != "GET") {
      plain(res, 405, "method not allowed\n");
      res.set_header("Allow", "GET");
      return false;
    }
    return true;
  }

  void stream(const httplib::Request& req, httplib::Response& res) {
    if (viewers_.fetch_add(1) >= kMaxViewers) {
      viewers_.fetch_sub(1);
      plain(res, 503, "too many viewers\n");
      res.set_header("Retry-After", "10");
      return;
    }
    const Tint tint = req.get_param_value("tint") == "night" ? Tint::night : Tint::day;
    struct State {
      std::uint64_t sent = 0;  // the number of the last frame sent, 0 before the first
      bool greeted = false;
    };
    auto state = std::make_shared<State>();
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, tint, state](std::size_t, httplib::DataSink& sink) {
          if (!state->greeted) {
            state->greeted = true;
            static constexpr char kRetry[] = "retry: 2000\n\n";
            return sink.write(kRetry, sizeof kRetry - 1);
          }
          std::shared_ptr<const Frame> frame = state->sent == 0 ? feed_.latest() : nullptr;
          if (!frame) frame = feed_.waitNewer(state->sent, kKeepAlive);
          if (feed_.closed()) return false;
          if (!frame) {
            static constexpr char kStill[] = ":\n\n";
            return sink.write(kStill, sizeof kStill - 1);
          }
          // A viewer that missed frames gets the picture whole, once.
          const std::string& message = state->sent != 0 && frame->number() == state->sent + 1
                                           ? frame->changeMessage(tint)
                                           : frame->wholeMessage(tint);
          state->sent = frame->number();
          return sink.write(message.data(), message.size());
        },
        [this](bool) { viewers_.fetch_sub(1); });
  }

  ServeSettings settings_;
  int port_ = 0;
  httplib::Server server_;
  FrameFeed feed_;
  std::atomic<int> viewers_{0};
  std::atomic<bool> stopped_{false}, listenEnded_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<WebView> WebView::start(const ServeSettings& settings) { return std::make_unique<HttpWebView>(settings); }

bool isLoopback(const std::string& address) {
  if (address == "localhost" || address == "::1") return true;
  in_addr a{};
  return inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

std::string announcement(const WebView& view, const ServeSettings& settings) {
  std::string text = "kov: browser view at " + view.pageAddress() + "\n";
  if (!isLoopback(settings.address))
    text += "kov: warning: " + settings.address +
            " is reachable from other machines: whoever has this address and token sees the site's coordinates\n";
  return text;
}

}  // namespace kov::web
