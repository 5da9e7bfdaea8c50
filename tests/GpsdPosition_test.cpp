// The receiver through gpsd's client library, against a small gpsd of the test's own on a
// loopback port: fixes out of range, reports that are never a fix, a connection reset, a
// port where nothing listens.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "records/ProgramEnd.h"
#include "machine/Keyboard.h"
#include "platform/Position.h"
#include "sites/GpsSite.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

// What the fake gpsd does once it has sent its lines.
enum class Then { stay, repeat, reset };

// A gpsd on 127.0.0.1 at a free port: to each client, after its first request, the
// version and `lines`; then it stays, sends the lines again and again, or resets the
// connection.
class FakeGpsd {
 public:
  FakeGpsd(std::vector<std::string> lines, Then then) : lines_(std::move(lines)), then_(then) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      throw std::runtime_error("no loopback port");
    port_ = std::to_string(ntohs(a.sin_port));
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeGpsd() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  const std::string& port() const { return port_; }

 private:
  static bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  }
  bool send(int fd, const std::string& line) {
    const std::string text = line + "\n";
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  void serve() {
    while (!stop_) {
      if (!readable(listener_, 20)) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      char request[512];
      for (int i = 0; i < 250 && !stop_ && !readable(fd, 20); ++i) {
      }
      if (recv(fd, request, sizeof request, MSG_DONTWAIT) < 0) {
        close(fd);
        continue;
      }
      bool open = send(fd, R"({"class":"VERSION","release":"3.25","rev":"3.25","proto_major":3,"proto_minor":15})");
      for (const std::string& line : lines_) open = open && send(fd, line);
      while (open && !stop_ && then_ != Then::reset) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (then_ == Then::repeat)
          for (const std::string& line : lines_) open = open && send(fd, line);
      }
      if (then_ == Then::reset) {
        const linger now{1, 0};  // close with a reset, not a goodbye
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
      }
      close(fd);
    }
  }

  std::vector<std::string> lines_;
  Then then_;
  int listener_ = -1;
  std::string port_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string tpv(int mode, const std::string& position) {
  return R"({"class":"TPV","device":"/dev/fake","mode":)" + std::to_string(mode) + "," + position + "}";
}

constexpr std::chrono::seconds kPatience{30};  // far more than any answer here needs

// Until gpsd's first report has come: on a busy machine the connection may take a while.
void awaitFirstReport(PositionSource& source) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end && !source.poll(std::chrono::milliseconds(50)) &&
         source.waitingFor().empty()) {
  }
}

std::string failureOf(PositionSource& source, std::chrono::milliseconds limit) {
  try {
    const SiteRecord r = waitForFix(source, limit);
    return "a site: " + r.name;
  } catch (const FatalError& e) {
    return e.what();
  }
}

TEST(Gpsd, AFixOutOfRangeIsNoSiteAndTheWaitGoesOnToAGoodOne) {
  // A device list that the client library's parser never comes back from, then fixes.
  FakeGpsd gpsd({R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":""/dev/ttyUSB0"}]})",
                 std::string(100000, '{'), tpv(3, R"("lat":95.0,"lon":10.0,"altMSL":40.0)"), tpv(3, R"("lat":35.0,"lon":400.0,"altMSL":40.0)"),
                 tpv(3, R"("lat":35.0,"lon":139.0,"altMSL":1e12)"), tpv(3, R"("lat":35.6,"lon":139.7,"altMSL":40.4)")},
                Then::stay);
  const auto source = openGpsd("127.0.0.1", gpsd.port());
  const SiteRecord r = waitForFix(*source, kPatience);
  EXPECT_EQ(r.name, "35.6000N 139.7000E");
  EXPECT_EQ(r.elevation, 40);
}

TEST(Gpsd, ReportsThatAreNeverAFixEndTheWaitAtItsLimitWithTheReason) {
  struct {
    std::vector<std::string> lines;
    const char* reason;
  } cases[] = {
      {{tpv(2, R"("lat":35.6,"lon":139.7)")}, "two-dimensional fix only"},
      {{tpv(3, R"("lat":95.0,"lon":10.0,"altMSL":40.0)")}, "out of range (the latitude must be from 90 S to 90 N)"},
      {{tpv(3, R"("lat":35.0,"lon":139.0,"altMSL":1e12)")}, "the elevation must be"},
      {{tpv(3, R"("lat":35.6,"lon":139.7)")}, "has no position or height"},
      {{"garbage {{{", R"({"class":"SKY","satellites":[)", tpv(1, "\"time\":\"2026-01-01T00:00:00Z\"")}, "no fix yet"},
  };
  for (const auto& c : cases) {
    FakeGpsd gpsd(c.lines, Then::repeat);
    const auto source = openGpsd("127.0.0.1", gpsd.port());
    awaitFirstReport(*source);
    const std::string what = failureOf(*source, std::chrono::seconds(1));
    EXPECT_NE(what.find("no three-dimensional fix from gpsd at 127.0.0.1:" + gpsd.port() + " within 1 s: "),
              std::string::npos)
        << what;
    EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    EXPECT_EQ(what.find("waiting"), std::string::npos) << "the wait has ended: " << what;
  }
}

TEST(Gpsd, AResetConnectionOrNoGpsdEndsTheReadOutAtOnceWithTheReason) {
  {
    FakeGpsd gpsd({}, Then::reset);
    const auto source = openGpsd("127.0.0.1", gpsd.port());
    const std::string what = failureOf(*source, std::chrono::minutes(10));
    EXPECT_NE(what.find("--site=gps: gpsd at 127.0.0.1:" + gpsd.port() + " went away ("), std::string::npos) << what;
  }
  // A port where nothing listens: taken from the system, then let go.
  std::string port;
  { port = FakeGpsd({}, Then::stay).port(); }
  const auto source = openGpsd("127.0.0.1", port);
  const std::string what = failureOf(*source, std::chrono::minutes(10));
  EXPECT_NE(what.find("--site=gps: gpsd at 127.0.0.1:" + port + " cannot be reached ("), std::string::npos) << what;
}

// The wait screen's rows 14 to 17 once `seen` holds, or after a long while.
std::vector<std::string> reasonRowsWhen(PositionSource& source, const std::string& seen) {
  ScriptedPlatform sp;
  std::vector<std::string> rows;
  const auto start = std::chrono::steady_clock::now();
  sp.frontEnd.onRefresh = [&](Console& console, long) {
    if (!rows.empty()) return;
    const std::vector<std::string> all = textRows(console);
    const bool there = all[13].find(seen) != std::string::npos;
    if (there || std::chrono::steady_clock::now() - start > kPatience) {
      rows.assign(all.begin() + 11, all.begin() + 19);
      tapKey(console, scan::esc);
    }
  };
  try {
    waitForFixOnScreen(source, sp.console, TextColours{});
    ADD_FAILURE() << "a fix";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  return rows;
}

// A receiver's service as a script: a fix out of range, the connection lost once, then
// only two-dimensional fixes from the service found again.
class ReconnectingSource : public PositionSource {
 public:
  std::optional<PositionFix> poll(std::chrono::milliseconds wait) override {
    std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(5)));
    ++polls_;
    if (polls_ == 1) return PositionFix{95.0, 10.0, 40.0};
    return std::nullopt;
  }
  std::string failure() const override { return polls_ == 2 ? where() + " went away (the connection was closed)" : ""; }
  std::string waitingFor() const override {
    return polls_ > 2 ? "the receiver has a two-dimensional fix only (no height yet)" : "";
  }
  std::string where() const override { return "gpsd at 127.0.0.1:1"; }

 private:
  int polls_ = 0;
};

TEST(Gpsd, AFixOutOfRangeIsForgottenWhenTheConnectionIsLost) {
  ReconnectingSource source;
  const auto rows = reasonRowsWhen(source, "two-dimensional");
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_NE(rows[2].find("two-dimensional fix only"), std::string::npos) << rows[2];
}

TEST(Gpsd, TheWaitScreenSaysWhyInFullAndKeepsTrying) {
  {
    FakeGpsd gpsd({}, Then::reset);
    const auto source = openGpsd("127.0.0.1", gpsd.port());
    const auto rows = reasonRowsWhen(*source, "went away");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_NE(rows[2].find("went away ("), std::string::npos) << rows[2];
    EXPECT_EQ(rows[2].find("gpsd at"), std::string::npos) << "the address once, on row 12: " << rows[2];
  }
  {
    FakeGpsd gpsd({tpv(3, R"("lat":-95.0,"lon":10.0,"altMSL":40.0)")}, Then::repeat);
    const auto source = openGpsd("127.0.0.1", gpsd.port());
    const auto rows = reasonRowsWhen(*source, "out of range");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_NE(rows[0].find("gpsd at 127.0.0.1:" + gpsd.port()), std::string::npos) << rows[0];
    // The whole reason, wrapped at a blank within the 60 columns from column 20.
    std::string reason;
    for (int i = 2; i < 6; ++i) {
      const std::string cell = rows[static_cast<std::size_t>(i)].substr(19);
      EXPECT_EQ(rows[static_cast<std::size_t>(i)].substr(0, 19), std::string(19, ' '));
      const std::size_t end = cell.find_last_not_of(' ');
      if (end != std::string::npos) reason += (reason.empty() ? "" : " ") + cell.substr(0, end + 1);
    }
    EXPECT_EQ(reason, "the receiver's fix is out of range (the latitude must be from 90 S to 90 N); waiting for a good one");
    EXPECT_NE(rows[7].find("[ ESC ]"), std::string::npos) << rows[7];
  }
}

}  // namespace
}  // namespace kov::test
