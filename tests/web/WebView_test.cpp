#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "records/ProgramEnd.h"
#include "machine/Composition.h"
#include "machine/Console.h"
#include "host/web/FrameFeed.h"
#include "host/web/PageAddress.h"
#include "host/web/PageControl.h"
#include "host/web/RequestGuard.h"
#include "host/web/ServeToken.h"
#include "host/web/ServerThreads.h"
#include "host/web/WebFrontEnds.h"
#include "host/web/WebView.h"
#include "support/ScriptedPlatform.h"

namespace kov::web {
namespace {

constexpr const char* kToken = "test-token_1.abcd";

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override { serve(ServeSettings{}); }
  // The server with these settings (its port any free one, the test's token).
  void serve(ServeSettings settings) {
    if (view) view->stop();
    settings.port = 0;
    settings.token = kToken;
    view = WebView::start(settings);
    console.writeText("kov 12:00:00");
    view->publish(console, true);
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", view->port());
    c.set_read_timeout(5, 0);
    return c;
  }
  std::string path(const std::string& p, const std::string& token = kToken) const {
    return token.empty() ? p : p + "?token=" + token;
  }

  Console console;
  std::unique_ptr<WebView> view;
};

// The program's thread as the tests play it: it changes one cell of row 1 and hands the
// screen over every `pause` until it is stopped (or has made `count` changes).
class ScreenChanger {
 public:
  ScreenChanger(Console& console, WebView& view, std::chrono::milliseconds pause, int count = -1)
      : thread_([this, &console, &view, pause, count] {
          for (int i = 0; !done_ && i != count; ++i) {
            console.setCursor(1, 12);
            console.writeText(std::to_string(i % 10));
            view.publish(console, false);
            std::this_thread::sleep_for(pause);
          }
        }) {}
  ~ScreenChanger() { stop(); }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Reads server-sent events of one stream until `wanted` have come.
std::vector<std::string> readEvents(httplib::Client& c, const std::string& target, std::size_t wanted, int* status = nullptr) {
  std::vector<std::string> events;
  std::string buffer;
  auto res = c.Get(target, [&](const char* data, std::size_t n) {
    buffer.append(data, n);
    for (std::size_t end; (end = buffer.find("\n\n")) != std::string::npos;) {
      std::string event = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      if (event.rfind("data: ", 0) == 0) events.push_back(event.substr(6));
    }
    return events.size() < wanted;
  });
  if (status) *status = res ? res->status : -1;
  return events;
}

struct Access {
  const char* method;
  const char* path;
  const char* token;
  int status;
};

TEST_F(WebViewTest, EveryRequestIsCheckedForTheTokenFirstThenPathThenMethod) {
  const Access cases[] = {
      {"GET", "/", "", 403},          {"GET", "/", "wrong", 403},         {"GET", "/events", "", 403},
      {"GET", "/events", "test-token_1.abc", 403},                              {"GET", "/favicon.ico", "", 403},
      {"POST", "/", "wrong", 403},    {"DELETE", "/events", "", 403},     {"GET", "/favicon.ico", kToken, 404},
      {"GET", "/events/x", kToken, 404},                                   {"POST", "/", kToken, 405},
      {"PUT", "/events", kToken, 405}, {"DELETE", "/", kToken, 405},      {"GET", "/", kToken, 200},
  };
  for (const Access& a : cases) {
    SCOPED_TRACE(std::string(a.method) + " " + a.path + " token=" + a.token);
    httplib::Client c = client();
    const std::string target = path(a.path, a.token);
    httplib::Result res = std::string(a.method) == "GET"    ? c.Get(target)
                          : std::string(a.method) == "POST" ? c.Post(target, "key=q", "text/plain")
                          : std::string(a.method) == "PUT"  ? c.Put(target, "x", "text/plain")
                                                            : c.Delete(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, a.status);
    const bool page = res->body.find("<canvas") != std::string::npos;
    EXPECT_EQ(page, a.status == 200);
    EXPECT_EQ(res->get_header_value("Connection"), "close");
    if (a.status == 403) { EXPECT_NE(res->body.find("needs its access token"), std::string::npos) << res->body; }
    if (a.status != 200 && a.status != 403) { EXPECT_LT(res->body.size(), 40u); }
    if (a.status == 405) { EXPECT_EQ(res->get_header_value("Allow"), "GET"); }
  }
}

TEST_F(WebViewTest, TheTokenMayNotHideInAnotherParameterOrHeader) {
  httplib::Client c = client();
  auto res = c.Get("/?x=" + std::string(kToken), {{"Authorization", std::string("Bearer ") + kToken}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
}

// Browsers send the cookies of every program on the address (cookies are shared by all
// its ports) and pages long queries: up to 8 KB of headers are served; far beyond, refused.
TEST_F(WebViewTest, RequestHeadersUpTo8KBAreServed) {
  std::string fortyCookies, manyArguments;
  for (int i = 0; i < 40; ++i) fortyCookies += (i ? "; c" : "c") + std::to_string(i) + "=" + std::string(45, 'v');
  for (int i = 0; i < 150; ++i) manyArguments += "&a" + std::to_string(i) + "=" + std::to_string(i);
  httplib::Headers eightKB;
  for (int i = 0; i < 80; ++i) eightKB.emplace("X-Filler-" + std::to_string(i), std::string(85, 'z'));
  httplib::Headers twentyKB;
  for (int i = 0; i < 5; ++i) twentyKB.emplace("X-Filler-" + std::to_string(i), std::string(4000, 'a'));
  const struct {
    const char* what;
    std::string query;
    httplib::Headers headers;
    bool served;
  } cases[] = {
      {"one cookie of 3750 bytes", "", {{"Cookie", "a=" + std::string(3750, 'b')}}, true},
      {"40 cookies of 50 bytes", "", {{"Cookie", fortyCookies}}, true},
      {"150 query arguments", manyArguments, {}, true},
      {"8 KB of headers", "", eightKB, true},
      {"20 KB of headers", "", twentyKB, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Client http = client();
    const auto start = std::chrono::steady_clock::now();
    auto res = http.Get(path("/") + c.query, c.headers);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "no answer until a deadline";
    if (c.served) {
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 200);
      EXPECT_NE(res->body.find("</html>"), std::string::npos);
    } else if (res) {
      EXPECT_EQ(res->status, 431);
    }
  }
}

// A loopback connection of our own, for requests no well-behaved client sends.
class Raw {
 public:
  explicit Raw(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    timeval wait{10, 0};  // no test waits longer for an answer
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~Raw() { ::close(fd_); }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // False once the server has closed or cut the connection.
  bool send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }
  // Everything until the server closes (or 10 s pass: then `closed` stays false).
  std::string readToEnd(bool* closed = nullptr) {
    std::string all;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        all.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (closed) *closed = n == 0 || errno == ECONNRESET;
      return all;
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Without the token nothing is answered but 403, whatever the request asks for (parts of
// the page, a go-ahead for a body), and the connection closes after it.
TEST_F(WebViewTest, WithoutTheTokenNothingButA403AndTheConnectionCloses) {
  std::string manyParts = "bytes=0-0";
  for (int i = 1; i < 600; ++i) manyParts += "," + std::to_string(i) + "-" + std::to_string(i);
  const std::string requests[] = {
      "GET / HTTP/1.1\r\nHost: x\r\nRange: bytes=zz\r\n\r\n",
      "GET /?token=wrong HTTP/1.1\r\nHost: x\r\nRange: " + manyParts + "\r\n\r\n",
      "POST /events HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 100000\r\n\r\n",
      "GET /favicon.ico HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n",
      "GET / HTTP/1.0\r\n\r\n",
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request.substr(0, 60));
    Raw raw(view->port());
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.send(request));
    bool closed = false;
    const std::string answer = raw.readToEnd(&closed);
    EXPECT_EQ(statusLine(answer).substr(9, 3), "403") << statusLine(answer);
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos);
    EXPECT_LT(answer.size(), 1000u);
    EXPECT_TRUE(closed) << "the connection stays open after the 403";
  }
}

TEST_F(WebViewTest, WithTheTokenThePageComesWholeWhateverRangeIsAsked) {
  Raw raw(view->port());
  ASSERT_TRUE(raw.send("GET /?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: x\r\nRange: bytes=0-0,5-9,10-20\r\n\r\n"));
  const std::string answer = raw.readToEnd();
  EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
  EXPECT_EQ(answer.find("multipart"), std::string::npos);
  EXPECT_NE(answer.find("</html>"), std::string::npos);
}

// Headers that do not fit in the connection's memory are refused as soon as they overflow
// it, without reading the rest; a header that comes byte by byte is cut at the deadline of
// the whole request, however lively it is.
TEST_F(WebViewTest, RequestHeadersAreBoundedInSizeAndInTime) {
  {
    Raw raw(view->port());
    ASSERT_TRUE(raw.send("GET /?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: x\r\n"));
    bool refused = false;
    for (int i = 0; i < 1000 && !refused; ++i) refused = !raw.send("X-Filler: " + std::string(1000, 'a') + "\r\n");
    const std::string answer = raw.readToEnd();
    EXPECT_TRUE(refused || answer.rfind("HTTP/1.1 431", 0) == 0) << "1 MB of headers was read: " << statusLine(answer);
    EXPECT_EQ(answer.find("<canvas"), std::string::npos);
  }
  {
    Raw raw(view->port());
    const std::string request = "GET /?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(100, 'a');
    const auto start = std::chrono::steady_clock::now();
    bool cut = false;
    for (std::size_t i = 0; i < request.size() && !cut; ++i) {
      cut = !raw.send(request.substr(i, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      char b;
      cut = cut || ::recv(raw.fd(), &b, 1, MSG_DONTWAIT) == 0;
    }
    EXPECT_TRUE(cut) << "a byte every 0.2 s kept the request open";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  }
}

TEST_F(WebViewTest, TheStreamStartsWholeAndThenCarriesOnlyWhatChanged) {
  // Changes until the reader has its events; the reader joins at any frame.
  ScreenChanger changer(console, *view, std::chrono::milliseconds(20));
  httplib::Client c = client();
  const std::vector<std::string> events = readEvents(c, path("/events"), 3);
  changer.stop();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_NE(events[0].find("\"whole\":true"), std::string::npos);
  EXPECT_NE(events[0].find("[0,0,640,400,"), std::string::npos);
  const std::regex frameNumber("\"frame\":([0-9]+)");
  std::uint64_t last = 0;
  for (const std::string& e : events) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(e, m, frameNumber));
    const std::uint64_t n = std::stoull(m[1]);
    EXPECT_GT(n, last) << "never the same frame twice";
    // A later event is a change of the 8 x 16 cell at column 12 of row 1, or a whole
    // picture after frames were skipped.
    if (last != 0 && n == last + 1) {
      std::smatch r;
      ASSERT_TRUE(std::regex_search(e, r, std::regex("\\[\\[([0-9]+),([0-9]+),([0-9]+),([0-9]+),\"[^\"]+\"\\]\\]")));
      const int x = std::stoi(r[1]), y = std::stoi(r[2]), w = std::stoi(r[3]), h = std::stoi(r[4]);
      EXPECT_TRUE(x >= 88 && x + w <= 96 && y >= 0 && y + h <= 16) << e.substr(0, 60);
    }
    last = n;
  }
}

TEST_F(WebViewTest, TheSeventeenthViewerIsTurnedAway) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> streaming{0};
  std::vector<std::thread> viewers;
  for (int i = 0; i < kMaxViewers; ++i)
    viewers.emplace_back([&] {
      httplib::Client c = client();
      bool counted = false;
      c.Get(path("/events"), [&](const char*, std::size_t) {
        if (!counted) {
          counted = true;
          ++streaming;
          cv.notify_all();
        }
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        return false;
      });
    });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return streaming == kMaxViewers; }));
  }
  httplib::Client c = client();
  auto turnedAway = c.Get(path("/events"));
  ASSERT_TRUE(turnedAway);
  EXPECT_EQ(turnedAway->status, 503);
  auto page = c.Get(path("/"));  // the page is still served beside full streams
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  for (std::thread& t : viewers) t.join();
}

// Waits at most 15 s for the count of open streams to become `n`.
bool viewersBecome(const WebView& view, int n) {
  for (int i = 0; i < 1500 && view.viewers() != n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return view.viewers() == n;
}

TEST_F(WebViewTest, AViewerThatStopsReadingHoldsUpNeitherTheProgramNorOtherViewersAndIsCut) {
  // A stream asked for and never read: its socket fills and the server stops writing to it.
  Raw stalled(view->port());
  int small = 4096;
  ::setsockopt(stalled.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_TRUE(stalled.send("GET /events?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(viewersBecome(*view, 1));

  // Large changes, so that the unread stream is soon far beyond any socket buffer.
  // Every frame is taken in the end: the unread stream never holds the hand-off up. (How
  // quickly is a figure of the benchmarks, not of this test.)
  for (int i = 0; i < 200; ++i) {
    for (int row = 1; row <= 24; ++row) {
      console.setCursor(row, 1);
      console.writeText(std::string(79, static_cast<char>('A' + (i + row) % 26)));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool taken = false;
    while (!(taken = view->publish(console, false)) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(taken) << "frame " << i << " was never taken";
  }
  ScreenChanger changer(console, *view, std::chrono::milliseconds(50), 20);
  httplib::Client c = client();
  const std::vector<std::string> events = readEvents(c, path("/events"), 1);
  changer.stop();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("\"whole\":true"), std::string::npos);
  // Nothing taken for 5 s: the stalled stream is cut and its slot free.
  EXPECT_TRUE(viewersBecome(*view, 0)) << view->viewers() << " streams still open";
}

TEST_F(WebViewTest, StoppingEndsOpenStreams) {
  std::atomic<bool> opened{false};
  int status = 0;
  std::thread viewer([&] {
    httplib::Client c = client();
    auto res = c.Get(path("/events"), [&](const char*, std::size_t) {
      opened = true;
      return true;
    });
    status = res ? res->status : -1;
  });
  ASSERT_TRUE(viewersBecome(*view, 1));
  for (int i = 0; i < 500 && !opened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(opened) << "the stream never opened";
  view->stop();
  viewer.join();  // returns: the stream was ended, not left waiting
  EXPECT_EQ(status, 200);
}

// A viewer that closes its page gives its slot back at once: with every slot taken, a
// closed stream and a new one right after it, the new one gets in.
TEST_F(WebViewTest, AClosedViewersSlotIsFreeAtOnce) {
  std::vector<std::unique_ptr<Raw>> streams;
  for (int i = 0; i < kMaxViewers; ++i) {
    streams.push_back(std::make_unique<Raw>(view->port()));
    ASSERT_TRUE(streams.back()->send("GET /events?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  }
  ASSERT_TRUE(viewersBecome(*view, kMaxViewers));
  streams.front().reset();
  Raw next(view->port());
  ASSERT_TRUE(next.send("GET /events?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string answer;
  char b;
  while (answer.find("\r\n") == std::string::npos && ::recv(next.fd(), &b, 1, 0) == 1) answer += b;
  EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
}

TEST_F(WebViewTest, APortInUseIsRefused) {
  ServeSettings settings;
  settings.port = view->port();
  settings.token = kToken;
  EXPECT_THROW(WebView::start(settings), FatalError);
}

TEST(ChangedRects, OneRectanglePerRunOfChangedRows) {
  const std::size_t size = static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3;
  const std::vector<std::uint8_t> before(size, 0);
  const auto dot = [](std::vector<std::uint8_t>& p, int x, int y) { p[(static_cast<std::size_t>(y) * kScreenWidth + x) * 3 + 1] = 255; };
  EXPECT_TRUE(changedRects(before, before).empty());
  std::vector<std::uint8_t> after = before;
  dot(after, 639, 399);
  EXPECT_EQ(changedRects(before, after), (std::vector<Rect>{{639, 399, 1, 1}}));
  dot(after, 10, 5);
  dot(after, 20, 6);
  dot(after, 0, 0);
  EXPECT_EQ(changedRects(before, after), (std::vector<Rect>{{0, 0, 1, 1}, {10, 5, 11, 2}, {639, 399, 1, 1}}));
}

// The night picture is the screen's own night composition, not the day picture tinted:
// red text over a red area looks the same by day, but at night text and graphics
// colours differ, so writing it is a change of the night picture alone.
TEST(FrameFeed, ComposesTheNightPictureAndItsChangesOnTheirOwn) {
  Console console;
  console.requestScreen(3);
  console.gfxSelectPages(0, 0);
  console.setPalette(1, 0x0F0);  // pure red
  for (int y = 0; y < 32; ++y) console.gfxLine(0, static_cast<float>(y), 639, static_cast<float>(y), 1);
  FrameFeed feed;
  ASSERT_TRUE(feed.publish(console, true));
  std::vector<std::uint8_t> day, night;
  composeScreen(console, true, day);
  composeScreen(console, true, night, Tint::night);
  EXPECT_TRUE(feed.latest()->picture(Tint::day) == day);
  EXPECT_TRUE(feed.latest()->picture(Tint::night) == night);

  console.setCursor(1, 1);
  console.setTextColour(4);  // red
  console.writeText("A");
  ASSERT_TRUE(feed.publish(console, true));
  const auto frame = feed.latest();
  composeScreen(console, true, night, Tint::night);
  EXPECT_TRUE(frame->picture(Tint::day) == day);
  EXPECT_TRUE(frame->picture(Tint::night) == night);
  EXPECT_TRUE(frame->changed(Tint::day).empty());
  ASSERT_EQ(frame->changed(Tint::night).size(), 1u);
  const Rect r = frame->changed(Tint::night)[0];
  EXPECT_TRUE(r.w > 0 && r.w <= 8 && r.h > 0 && r.h <= 16) << r.x << ',' << r.y << ' ' << r.w << 'x' << r.h;
  EXPECT_NE(frame->changeMessage(Tint::day).find("\"rects\":[]"), std::string::npos);
  EXPECT_EQ(frame->changeMessage(Tint::night).find("\"rects\":[]"), std::string::npos);

  // Later frames hold their own pictures, whether a cell, a few dots below text or both
  // changed; and a frame's changes are exactly where it differs from the frame before.
  float x = 100;
  for (const char* figure : {"1", "2", "3", "4", "5"}) {
    const auto before = feed.latest();
    console.setCursor(2, 1);
    console.writeText(figure);
    console.gfxLine(x, 170, x + 3, 171, 2);
    x += 37;
    ASSERT_TRUE(feed.publish(console, true));
    composeScreen(console, true, day);
    composeScreen(console, true, night, Tint::night);
    EXPECT_TRUE(feed.latest()->picture(Tint::day) == day) << figure;
    EXPECT_TRUE(feed.latest()->picture(Tint::night) == night) << figure;
    EXPECT_EQ(feed.latest()->changed(Tint::day), changedRects(before->picture(Tint::day), day)) << figure;
    EXPECT_EQ(feed.latest()->number(), before->number() + 1);
  }
}

TEST(Base64, PadsTheLastGroup) {
  EXPECT_EQ(base64(""), "");
  EXPECT_EQ(base64("f"), "Zg==");
  EXPECT_EQ(base64("fo"), "Zm8=");
  EXPECT_EQ(base64("foo"), "Zm9v");
  EXPECT_EQ(base64(std::string("\xff\x00\x10", 3)), "/wAQ");
}

TEST(ServeToken, FixedOrRandom) {
  EXPECT_EQ(serveToken("Bookmark-1_a.b~cd"), "Bookmark-1_a.b~cd");
  EXPECT_EQ(serveToken(std::string(16, 'a')).size(), 16u);
  EXPECT_EQ(serveToken(std::string(256, 'a')).size(), 256u);
  const std::vector<std::string> refused = {"a", std::string(15, 'a'), std::string(257, 'a'), std::string(9000, 'a'),
                                            "bookmark-0123456 b", "bookmark-0123456&b", "bookmark-0123456%20",
                                            "bookmark-0123456#y", "bookmark-0123456\xc3\xa9"};
  for (const std::string& bad : refused) {
    try {
      serveToken(bad);
      ADD_FAILURE() << bad.substr(0, 20) << " was taken";
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("KOV_SERVE_TOKEN"), std::string::npos);
    }
  }
  const std::string a = serveToken(""), b = serveToken("");
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(ServeAddress, LoopbackOrWarned) {
  for (const char* a : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) EXPECT_TRUE(isLoopback(a)) << a;
  for (const char* a : {"0.0.0.0", "192.168.1.5", "::", "10.0.0.1"}) EXPECT_FALSE(isLoopback(a)) << a;
}

TEST(HeadlessFrontEnd, AnEndSignalEndsTheProgramInOrder) {
  ServeSettings settings;
  settings.port = 0;
  settings.token = kToken;
  auto view = WebView::start(settings);
  Console console;
  for (const int signal : {SIGTERM, SIGINT}) {
    auto frontEnd = makeHeadlessFrontEnd(*view);
    console.setFrontEnd(frontEnd.get());
    ::raise(signal);  // held back until the front end waits
    try {
      frontEnd->refresh(console);
      ADD_FAILURE() << "the signal did not end the program";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
    }
    frontEnd->close();
    console.setFrontEnd(nullptr);
  }
}

// After close() the browser view alone still sleeps through a hold instead of spinning.
TEST(HeadlessFrontEnd, HoldAfterCloseSleeps) {
  ServeSettings settings;
  settings.port = 0;
  settings.token = kToken;
  auto view = WebView::start(settings);
  Console console;
  auto frontEnd = makeHeadlessFrontEnd(*view);
  frontEnd->close();
  auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  const double cpuBefore = cpu();
  const auto wallBefore = std::chrono::steady_clock::now();
  frontEnd->hold(console, std::chrono::milliseconds(300));
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
  EXPECT_GE(wall.count(), 0.29);
  EXPECT_LT(cpu() - cpuBefore, 0.1) << "the hold spun";
}

// A screen that is only watched: no key can answer the site selection, so a file of
// several sites needs --site and a file of one site gives that site.
struct WatchedOnly : test::ScriptedFrontEnd {
  bool takesKeys() const override { return false; }
};

TEST(WatchedOnly, NoSelectionScreenWithoutKeys) {
  {
    test::ScriptedPlatform sp;
    WatchedOnly watched;
    watched.clock = &sp.clock;
    sp.console.setFrontEnd(&watched);
    sp.files.add("japan.obs", "Sutherland,20.81E,32.38S,1798,+02.00\r\nMumbai,72.88E,19.08N,14,+05:30\r\n");
    EXPECT_THROW(test::runScripted(sp, ""), UsageError);
  }
  {
    test::ScriptedPlatform sp;
    WatchedOnly watched;
    watched.clock = &sp.clock;
    watched.refreshLimit = 50;
    sp.console.setFrontEnd(&watched);
    sp.files.add("japan.obs", "Sutherland,20.81E,32.38S,1798,+02.00\r\n");
    EXPECT_EQ(test::runScripted(sp, ""), -1);  // runs until the script stops it
    EXPECT_NE(test::screenText(sp.console).find("Sutherland"), std::string::npos) << test::screenText(sp.console);
  }
}


// Two streams; the page of one says every 100 ms that it reads, the other's page is
// silent: once the silent one has been cut, the limit has passed and the other stands.
TEST_F(WebViewTest, AViewerWhosePageSaysItReadsStays) {
  ServeSettings settings;
  settings.limits.silentPage = std::chrono::milliseconds(600);
  serve(settings);
  std::atomic<bool> done{false};
  std::thread page([&] {
    httplib::Client c = client();
    while (!done) {
      c.Get(path("/alive") + "&stream=page1");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  Raw stream(view->port()), silent(view->port());
  ASSERT_TRUE(stream.send("GET /events?token=" + std::string(kToken) + "&stream=page1 HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(silent.send("GET /events?token=" + std::string(kToken) + "&stream=page2 HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(viewersBecome(*view, 2));
  EXPECT_TRUE(viewersBecome(*view, 1)) << "the silent page's stream was never cut";
  bool closed = false;
  silent.readToEnd(&closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(view->viewers(), 1);
  done = true;
  page.join();
}

// The mask of every thread of the server, as the system has it: the faults open, the
// signals from outside blocked (they go to the program's thread).
TEST_F(WebViewTest, ServerThreadsBlockOnlyTheAsynchronousSignals) {
  const auto blocked = [](const std::string& status) {
    const std::size_t at = status.find("SigBlk:");
    return std::stoull(status.substr(at + 7), nullptr, 16);
  };
  const auto bit = [](int signal) { return 1ULL << (signal - 1); };
  const std::string self = "/proc/self/task/" + std::to_string(::gettid()) + "/status";
  int servers = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string statusPath = task.path().string() + "/status";
    if (statusPath == self) continue;
    std::ifstream in(statusPath);
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (status.empty()) continue;
    const unsigned long long mask = blocked(status);
    if ((mask & bit(SIGTERM)) == 0) continue;  // a thread of the test itself
    ++servers;
    std::ifstream comm(task.path().string() + "/comm");
    std::string name;
    std::getline(comm, name);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) EXPECT_EQ(mask & bit(fault), 0u) << name << " " << fault;
    for (const int outside : {SIGINT, SIGHUP, SIGPIPE, SIGWINCH, SIGCONT, SIGTSTP, SIGCHLD}) EXPECT_NE(mask & bit(outside), 0u) << outside;
  }
  EXPECT_GE(servers, 2) << "the server's thread and the keeper's";
  const sigset_t set = asynchronousSignals();
  EXPECT_FALSE(sigismember(&set, SIGSEGV));
  EXPECT_TRUE(sigismember(&set, SIGTERM));
}

TEST(FrameFeed, NobodyWatchingCostsNothingAndTheFirstViewerGetsThePictureWhole) {
  Console console;
  console.writeText("kov");
  FrameFeed feed;
  ASSERT_TRUE(feed.publish(console, true));
  feed.setWatched(false);
  console.writeText("!");
  EXPECT_FALSE(feed.publish(console, true));
  EXPECT_EQ(feed.latest(), nullptr) << "frames made for nobody are dropped";
  feed.setWatched(true);
  ASSERT_TRUE(feed.publish(console, true)) << "a picture for the new viewer, though nothing changed since";
  EXPECT_EQ(feed.latest()->changed(), (std::vector<Rect>{{0, 0, kScreenWidth, kScreenHeight}}));
}

TEST(FrameFeed, TheReticleScreenIsToldFromTheOthers) {
  Console console;
  console.requestScreen(3);
  console.gfxSelectPages(0, 0);
  EXPECT_FALSE(showsReticle(console.graphics()));
  console.gfxLine(190, 130, 390, 130, 2);  // a box, as a title shows
  console.gfxLine(190, 170, 390, 170, 2);
  EXPECT_FALSE(showsReticle(console.graphics()));
  for (float r = 200; r > 120; r -= 20) console.gfxCircle(200, 200, r, 7);  // rings, as the reticle draws them
  console.gfxLine(0, 200, 399, 200, 7);
  console.gfxLine(200, 0, 200, 399, 7);
  EXPECT_TRUE(showsReticle(console.graphics()));
}

TEST(RequestGuard, OneDeadlineFromArrivalAndTheOldestMakesRoom) {
  using namespace std::chrono_literals;
  const RequestGuard::Clock::time_point t0{};
  RequestGuard guard(2, 2, 3000ms);
  // Four connections by socket, from three addresses.
  EXPECT_TRUE(guard.arrived(10, "a", t0).empty());
  EXPECT_TRUE(guard.arrived(11, "b", t0 + 1000ms).empty());
  EXPECT_EQ(guard.arrived(12, "c", t0 + 1500ms), std::vector<int>{10}) << "beyond the limit the oldest goes";
  guard.forget(11);  // its request came in
  EXPECT_EQ(guard.nextDeadline(), t0 + 4500ms);
  EXPECT_TRUE(guard.overdue(t0 + 4499ms).empty());
  EXPECT_TRUE(guard.arrived(13, "a", t0 + 4000ms).empty());
  EXPECT_EQ(guard.overdue(t0 + 4500ms), std::vector<int>{12});
  EXPECT_TRUE(guard.overdue(t0 + 4500ms).empty()) << "each told once";
  EXPECT_EQ(guard.overdue(t0 + 9000ms), std::vector<int>{13});
  EXPECT_EQ(guard.waiting(), 0u);
  EXPECT_FALSE(guard.nextDeadline());
}

// One address has its share waiting: the next from it is turned away, any other comes
// in; a share comes free when a request is in, is overdue or is pushed out.
TEST(RequestGuard, OneAddressCannotTakeTheRoomOfTheOthers) {
  using namespace std::chrono_literals;
  const RequestGuard::Clock::time_point t0{};
  RequestGuard guard(3, 2, 3000ms);
  ASSERT_TRUE(guard.admits("slow"));
  guard.arrived(1, "slow", t0);
  guard.arrived(2, "slow", t0 + 1ms);
  EXPECT_FALSE(guard.admits("slow"));
  EXPECT_TRUE(guard.admits("phone"));
  guard.forget(1);
  EXPECT_TRUE(guard.admits("slow"));
  guard.arrived(3, "slow", t0 + 2ms);
  guard.arrived(4, "phone", t0 + 3ms);
  EXPECT_EQ(guard.arrived(5, "other", t0 + 4ms), std::vector<int>{2});
  EXPECT_TRUE(guard.admits("slow")) << "the one pushed out no longer counts";
  EXPECT_EQ(guard.overdue(t0 + 3003ms), (std::vector<int>{3, 4}));
  EXPECT_TRUE(guard.admits("phone"));
}

TEST(PageAddress, TheWildcardAddressesShowTheMachinesOwn) {
  const std::vector<InterfaceAddress> interfaces = {
      {"127.0.0.1", false, true}, {"192.168.1.20", false, false}, {"10.0.0.7", false, false},
      {"::1", true, true},        {"2001:db8::5", true, false},
  };
  ServeSettings s;
  s.token = "abcdefghijklmnop";
  s.address = "0.0.0.0";
  EXPECT_EQ(pageAddresses(s, 8025, interfaces),
            (std::vector<std::string>{"http://192.168.1.20:8025/?token=abcdefghijklmnop",
                                      "http://10.0.0.7:8025/?token=abcdefghijklmnop",
                                      "http://127.0.0.1:8025/?token=abcdefghijklmnop"}));
  s.address = "::";
  EXPECT_EQ(pageAddresses(s, 80, interfaces),
            (std::vector<std::string>{"http://[2001:db8::5]:80/?token=abcdefghijklmnop", "http://[::1]:80/?token=abcdefghijklmnop"}));
  s.address = "192.168.1.20";
  EXPECT_EQ(pageAddresses(s, 8025, interfaces), std::vector<std::string>{"http://192.168.1.20:8025/?token=abcdefghijklmnop"});
  EXPECT_NE(announcement(s, 8025, interfaces).find("warning"), std::string::npos);
  s.address = "127.0.0.1";
  EXPECT_EQ(announcement(s, 8025, interfaces), "kov: browser view at http://127.0.0.1:8025/?token=abcdefghijklmnop\n");
  s.address = "0.0.0.0";
  EXPECT_EQ(pageAddresses(s, 8025, {}), std::vector<std::string>{"http://127.0.0.1:8025/?token=abcdefghijklmnop"});
  for (const InterfaceAddress& i : interfaceAddresses()) EXPECT_FALSE(i.address.empty());
}

// A local front end that keeps what row 25 showed at each refresh.
struct RowWatcher : FrontEnd {
  std::vector<std::string> rows;
  void openScreen(Console&) override {}
  void refresh(Console& console) override { rows.push_back(test::screenText(console).substr(24 * 81)); }
  void hold(Console& console, std::chrono::milliseconds) override { refresh(console); }
  void close() override {}
};

// ---- the page's keys and its phone's clock ----

ScreenKeys alignKeys() {
  return {"align", {{"return", "Take position"}, {"r", "Restart"}, {"f9", "Night"}, {"esc", "Quit"}, {"q", "Quit"}}};
}

// What each control gives the page, and what it takes from it: the key list and the
// answer to each key; a taken key reaches the program, once, in order.
TEST_F(WebViewTest, ThePageSendsOnlyTheKeysTheScreenOffersAndTheControlAllows) {
  const struct {
    ServeControl control;
    const char* keysJson;
    std::vector<std::pair<std::string, int>> posts;  // body, status
    std::vector<std::string> taken;
  } cases[] = {
      {ServeControl::keys,
       R"({"control":"keys","screen":"align","keys":[{"key":"return","label":"Take position"},{"key":"r","label":"Restart"},{"key":"f9","label":"Night"}]})",
       {{"key=return", 204}, {"key=esc", 403}, {"key=q", 403}, {"key=ctrl-p", 403}, {"key=r", 204}, {"key=", 400},
        {"other=1", 400}, {"key=" + std::string(100, 'r'), 400}},
       {"return", "r"}},
      {ServeControl::none, R"({"control":"none","screen":"align","keys":[]})", {{"key=return", 403}}, {}},
      {ServeControl::all,
       R"({"control":"all","screen":"align","keys":[{"key":"return","label":"Take position"},{"key":"r","label":"Restart"},{"key":"f9","label":"Night"},{"key":"esc","label":"Quit"},{"key":"q","label":"Quit"}]})",
       {{"key=esc", 204}, {"key=up", 403}}, {"esc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keysJson);
    ServeSettings settings;
    settings.control = c.control;
    serve(settings);
    view->keyOffers().offer(alignKeys());
    httplib::Client http = client();
    auto list = http.Get(path("/keys"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(list->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(list->body, c.keysJson);
    for (const auto& [body, status] : c.posts) {
      auto res = http.Post(path("/key"), body, "application/x-www-form-urlencoded");
      ASSERT_TRUE(res) << body;
      EXPECT_EQ(res->status, status) << body << ": " << res->body;
    }
    EXPECT_EQ(view->takeKeys(), c.taken);
    EXPECT_TRUE(view->takeKeys().empty());
  }
  httplib::Client http = client();
  auto res = http.Post("/key?token=wrong", "key=return", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  res = http.Post(path("/key"), "{\"key\":\"return\"}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400) << "not a form";
  res = http.Get(path("/key"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 405);
  EXPECT_EQ(res->get_header_value("Allow"), "POST");
}

// When the screen's keys change, every open stream is told with an event named `keys`.
TEST_F(WebViewTest, AStreamIsToldWhenTheKeysChange) {
  httplib::Client c = client();
  std::string seen;
  std::atomic<bool> opened{false};
  std::thread offerer([&] {
    for (int i = 0; i < 500 && !opened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    view->keyOffers().offer(alignKeys());
  });
  c.Get(path("/events"), [&](const char* data, std::size_t n) {
    opened = true;
    seen.append(data, n);
    return seen.find("event: keys\ndata: {\"control\":\"keys\",\"screen\":\"align\"") == std::string::npos;
  });
  offerer.join();
  EXPECT_NE(seen.find("event: keys\n"), std::string::npos) << seen.substr(0, 200);
}

// A new stream wakes the program for its first picture at once; a key from a page too.
TEST_F(WebViewTest, ANewViewerOrAKeyWakesTheProgram) {
  const auto woken = [&] {
    pollfd p{view->wakeDescriptor(), POLLIN, 0};
    const bool readable = ::poll(&p, 1, 5000) == 1;
    std::uint64_t count;
    if (readable) EXPECT_EQ(::read(view->wakeDescriptor(), &count, sizeof count), 8);
    return readable;
  };
  Raw stream(view->port());
  ASSERT_TRUE(stream.send("GET /events?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_TRUE(woken());
  view->keyOffers().offer(alignKeys());
  httplib::Client c = client();
  ASSERT_TRUE(c.Post(path("/key"), "key=return", "application/x-www-form-urlencoded"));
  EXPECT_TRUE(woken());
}

TEST_F(WebViewTest, ThePhonesClockIsComparedNeverTaken) {
  ServeSettings settings;
  settings.catalogue = Catalogue::of(Language::english);
  serve(settings);
  httplib::Client c = client();
  const auto nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  // The phone 192 s ahead of the board: the board is behind.
  auto res = c.Post(path("/clock"), "phoneMs=" + std::to_string(nowMs() + 192000) + "&rttMs=40",
                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const std::regex answer(R"re(\{"behindMs":(-?[0-9]+),"notice":"([^"]*)"\})re");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(res->body, m, answer)) << res->body;
  EXPECT_NEAR(std::stoll(m[1]), -192000, 2000);
  EXPECT_EQ(m[2], "this computer's clock is 3 min 12 s behind your phone's");
  ASSERT_TRUE(view->clockReport());
  EXPECT_EQ(view->clockReport()->notice, m[2].str());
  for (const char* bad : {"phoneMs=", "phoneMs=12x", "rttMs=5", "phoneMs=1&rttMs=-4", "phoneMs=99999999999999999999"}) {
    res = c.Post(path("/clock"), bad, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << bad;
  }
}

TEST(PageControl, TheClocksNoticeInBothLanguages) {
  const Catalogue english = Catalogue::of(Language::english), japanese;
  const struct {
    std::int64_t board, phone, rtt;
    std::int64_t behind;
    const char *en, *ja;
  } cases[] = {
      {1'000'000, 1'000'000, 0, 0, "", ""},
      {1'000'000, 998'000, 0, 2000, "", ""},  // within 2 s: nothing said
      {1'003'000, 1'000'000, 4000, 1000, "", ""},  // the phone read its clock half a round trip ago
      {1'000'000, 1'192'000, 0, -192'000, "this computer's clock is 3 min 12 s behind your phone's",
       "この計算機（ボード）の時計は 3 分 12秒 遅れています（電話の時計と比べて）"},
      {1'000'000, 955'000, 0, 45'000, "this computer's clock is 45 s ahead of your phone's",
       "この計算機（ボード）の時計は 45秒 進んでいます（電話の時計と比べて）"},
      {10'000'000, 9'880'000, 0, 120'000, "this computer's clock is 2 min ahead of your phone's",
       "この計算機（ボード）の時計は 2 分 進んでいます（電話の時計と比べて）"},
  };
  for (const auto& c : cases) {
    const ClockReport en = compareClocks(c.board, c.phone, c.rtt, english);
    EXPECT_EQ(en.behindMs, c.behind);
    EXPECT_EQ(en.notice, c.en);
    EXPECT_EQ(compareClocks(c.board, c.phone, c.rtt, japanese).notice, c.ja);
  }
  EXPECT_EQ(clockJson(ClockReport{-5, "a \"b\"", {}}), R"({"behindMs":-5,"notice":"a \"b\""})");
}

// The keys a page sends reach the program as the keyboard's do, and each is shown on the
// local screen for a moment; so is a phone's clock that is not the board's.
TEST_F(WebViewTest, APagesKeyReachesTheProgramAndShowsOnTheLocalScreen) {
  ServeSettings settings;
  settings.catalogue = Catalogue::of(Language::english);
  serve(settings);
  auto watcher = std::make_unique<RowWatcher>();
  RowWatcher& local = *watcher;
  const Catalogue english = Catalogue::of(Language::english);
  auto mirrored = makeMirroredFrontEnd(std::move(watcher), *view,
                                       AddressNotice(addressTexts(english), {"http://127.0.0.1:8025/?token=x"},
                                                     std::chrono::steady_clock::now() - std::chrono::hours(1)),
                                       english);
  console.setFrontEnd(mirrored.get());
  view->keyOffers().offer(alignKeys());
  httplib::Client c = client();
  // A phone's clock 3 min 12 s ahead: the board's screen says so too.
  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  ASSERT_EQ(c.Post(path("/clock"), "phoneMs=" + std::to_string(nowMs.count() + 192000) + "&rttMs=0",
                   "application/x-www-form-urlencoded")->status, 200);
  console.latestKeyCode();
  ASSERT_FALSE(local.rows.empty());
  EXPECT_NE(local.rows.back().find("this computer's clock is 3 min 12 s behind your phone's"), std::string::npos)
      << local.rows.back();
  ASSERT_EQ(c.Post(path("/key"), "key=return", "application/x-www-form-urlencoded")->status, 204);
  ASSERT_EQ(c.Post(path("/key"), "key=r", "application/x-www-form-urlencoded")->status, 204);
  EXPECT_EQ(console.latestKeyCode(), scan::ret);
  ASSERT_FALSE(local.rows.empty());
  EXPECT_NE(local.rows.back().find("key from the page: R"), std::string::npos) << local.rows.back();
  EXPECT_EQ(console.takeTypeAhead(), 0x0D);
  EXPECT_EQ(console.takeTypeAhead(), 'r');
  console.setFrontEnd(nullptr);
}

}  // namespace
}  // namespace kov::web
