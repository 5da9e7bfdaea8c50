#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include "machine/Composition.h"
#include "machine/Console.h"
#include "records/ProgramEnd.h"
#include "host/web/FrameFeed.h"
#include "host/web/ServeToken.h"
#include "host/web/WebFrontEnds.h"
#include "host/web/WebView.h"
#include "support/ScriptedPlatform.h"

namespace kov::web {
namespace {

constexpr const char* kToken = "test-token_1";

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServeSettings settings;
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
      {"GET", "/events", "test-token_", 403},                              {"GET", "/favicon.ico", "", 403},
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
    if (a.status != 200) { EXPECT_LT(res->body.size(), 40u); }
    if (a.status == 405) { EXPECT_EQ(res->get_header_value("Allow"), "GET"); }
  }
}

TEST_F(WebViewTest, TheTokenMayNotHideInAnotherParameterOrHeader) {
  httplib::Client c = client();
  auto res = c.Get("/?x=" + std::string(kToken), {{"Authorization", std::string("Bearer ") + kToken}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
}

TEST_F(WebViewTest, OversizedRequestHeadersAreCut) {
  httplib::Client c = client();
  httplib::Headers headers;
  for (int i = 0; i < 4; ++i) headers.emplace("X-Filler-" + std::to_string(i), std::string(3000, 'a'));
  auto res = c.Get(path("/"), headers);
  if (res) {
    EXPECT_NE(res->status, 200);
    EXPECT_EQ(res->body.find("<canvas"), std::string::npos);
  }
}

TEST_F(WebViewTest, TheStreamStartsWholeAndThenCarriesOnlyWhatChanged) {
  std::atomic<bool> done{false};
  std::thread changer([&] {
    // Changes until the reader has its events; the reader joins at any frame.
    for (int i = 0; !done; ++i) {
      console.setCursor(1, 12);
      console.writeText(std::to_string(i % 10));
      view->publish(console, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  httplib::Client c = client();
  const std::vector<std::string> events = readEvents(c, path("/events"), 3);
  done = true;
  changer.join();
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

TEST_F(WebViewTest, AViewerThatStopsReadingHoldsUpNeitherTheProgramNorOtherViewers) {
  // A stream asked for and never read: its socket fills and its thread waits, alone.
  const int stalled = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(view->port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int small = 4096;
  ::setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_EQ(::connect(stalled, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const std::string request = "GET /events?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(::write(stalled, request.data(), request.size()), static_cast<ssize_t>(request.size()));

  // Large changes, so that the unread stream is soon far beyond any socket buffer.
  int handedOver = 0;
  for (int i = 0; i < 200; ++i) {
    for (int row = 1; row <= 24; ++row) {
      console.setCursor(row, 1);
      console.writeText(std::string(79, static_cast<char>('A' + (i + row) % 26)));
    }
    handedOver += view->publish(console, false);
  }
  EXPECT_GT(handedOver, 150) << "the program's hand-off is never held up for long";
  httplib::Client c = client();
  const std::vector<std::string> events = readEvents(c, path("/events"), 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("\"whole\":true"), std::string::npos);
  ::close(stalled);
}

TEST_F(WebViewTest, StoppingEndsOpenStreams) {
  std::thread viewer([&] {
    httplib::Client c = client();
    readEvents(c, path("/events"), 1000);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  view->stop();
  viewer.join();  // returns: the stream was ended, not left waiting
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

  // Later frames, made in the memory of frames gone, hold their own pictures.
  for (const char* figure : {"1", "2", "3", "4", "5"}) {
    console.setCursor(2, 1);
    console.writeText(figure);
    ASSERT_TRUE(feed.publish(console, true));
    composeScreen(console, true, day);
    composeScreen(console, true, night, Tint::night);
    EXPECT_TRUE(feed.latest()->picture(Tint::day) == day) << figure;
    EXPECT_TRUE(feed.latest()->picture(Tint::night) == night) << figure;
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
  EXPECT_EQ(serveToken("Bookmark-1_a.b~"), "Bookmark-1_a.b~");
  for (const char* bad : {"a b", "a&b", "a%20", "x#y", "\xc3\xa9"}) EXPECT_THROW(serveToken(bad), FatalError) << bad;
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

}  // namespace
}  // namespace kov::web
