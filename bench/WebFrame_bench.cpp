// One change of the browser view: the screen composed again where it changed, compared
// with the last frame, and the changed rectangles encoded as PNG in one server-sent event
// (once for every viewer); and the whole picture that a new viewer gets.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "host/web/FrameFeed.h"
#include "host/web/WebFrontEnds.h"
#include "host/web/WebView.h"
#include "support/ScriptedPlatform.h"

namespace {

// The program on the scripted platform, stopped in its graphic cycle.
std::unique_ptr<kov::test::ScriptedPlatform> graphicDisplay() {
  auto sp = std::make_unique<kov::test::ScriptedPlatform>();
  sp->clock.set(2024, 3, 20, 21, 30, 0);
  sp->frontEnd.refreshLimit = 5;
  kov::test::runScripted(*sp, "");
  return sp;
}

// The running program with its clock a second further at every refresh: each refresh
// is a change of the clock's seconds and of the marker's place.
void WebFrameChange(benchmark::State& state) {
  auto sp = std::make_unique<kov::test::ScriptedPlatform>();
  sp->clock.set(2024, 3, 20, 21, 30, 0);
  sp->frontEnd.secondsPerRefresh = 1;
  auto feed = std::make_unique<kov::web::FrameFeed>();
  std::size_t bytes = 0, changes = 0;
  bool timing = false;
  sp->frontEnd.onRefresh = [&](kov::Console& console, long n) {
    if (n < 10) {  // the title and the start-up
      feed->publish(console, true);
      return;
    }
    if (timing) state.ResumeTiming();
    if (!state.KeepRunning()) throw kov::test::ScriptStop{};
    if (feed->publish(console, true)) {
      bytes += feed->latest()->changeMessage(kov::Tint::day).size();
      ++changes;
    }
    state.PauseTiming();
    timing = true;
  };
  kov::test::runScripted(*sp, "");
  state.counters["event_bytes"] = changes ? static_cast<double>(bytes) / static_cast<double>(changes) : 0;
  state.counters["changed"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
}
BENCHMARK(WebFrameChange)->Unit(benchmark::kMicrosecond);

void WebFrameWhole(benchmark::State& state) {
  const auto a = graphicDisplay();
  std::size_t bytes = 0;
  for (auto _ : state) {
    kov::web::FrameFeed feed;
    feed.publish(a->console, true);
    bytes = feed.latest()->wholeMessage(kov::Tint::day).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["event_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WebFrameWhole)->Unit(benchmark::kMicrosecond);

// The scripted front end behind the mirrored one, and the time each refresh takes through
// the mirrored front end (the scripted one never waits, so all of it is the view's part).
class Forward : public kov::FrontEnd {
 public:
  explicit Forward(kov::FrontEnd& to) : to_(to) {}
  void openScreen(kov::Console& c) override { to_.openScreen(c); }
  void refresh(kov::Console& c) override { to_.refresh(c); }
  void hold(kov::Console& c, std::chrono::milliseconds d) override { to_.hold(c, d); }
  void close() override { to_.close(); }

 private:
  kov::FrontEnd& to_;
};

class Timed : public Forward {
 public:
  using Forward::Forward;
  void refresh(kov::Console& c) override {
    const auto start = std::chrono::steady_clock::now();
    Forward::refresh(c);
    longest = std::max(longest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  double longest = 0;
};

// What the browser view adds to a refresh of the local front end while 16 viewers read
// its stream: the program runs on the scripted platform at 60 refreshes a second of its
// clock, for 20 s of that clock per iteration; the longest refresh is kept.
void MirroredRefreshWithViewers(benchmark::State& state) {
  kov::web::ServeSettings settings;
  settings.port = 0;
  settings.token = "bench";
  auto view = kov::web::WebView::start(settings);
  std::atomic<bool> done{false};
  std::atomic<long> received{0};
  std::vector<std::thread> viewers;
  for (int i = 0; i < kov::web::kMaxViewers; ++i)
    viewers.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", view->port());
      c.Get("/events?token=bench&stream=v" + std::to_string(i), [&](const char*, std::size_t n) {
        received += static_cast<long>(n);
        return !done.load();
      });
    });
  // As a page does: every 2 s each viewer says that it still reads.
  viewers.emplace_back([&] {
    while (!done) {
      httplib::Client c("127.0.0.1", view->port());
      for (int i = 0; i < kov::web::kMaxViewers; ++i) c.Get("/alive?token=bench&stream=v" + std::to_string(i));
      for (int t = 0; t < 20 && !done; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  auto sp = std::make_unique<kov::test::ScriptedPlatform>();
  sp->frontEnd.secondsPerRefresh = 1.0 / 60;
  // The address notice has ended before the measurement starts.
  kov::web::AddressNotice notice({}, {}, std::chrono::steady_clock::now() - std::chrono::hours(1));
  auto mirrored = kov::web::makeMirroredFrontEnd(std::make_unique<Forward>(sp->frontEnd), *view, std::move(notice));
  Timed timed(*mirrored);
  sp->console.setFrontEnd(&timed);
  for (auto _ : state) {
    sp->clock.set(2024, 3, 20, 21, 30, 0);
    sp->frontEnd.refreshes = 0;
    sp->frontEnd.refreshLimit = 60 * 20;
    kov::test::runScripted(*sp, "");
  }
  done = true;
  view->stop();
  for (std::thread& t : viewers) t.join();
  state.counters["longest_refresh_us"] = timed.longest;
  state.counters["bytes_to_viewers"] = static_cast<double>(received.load());
}
BENCHMARK(MirroredRefreshWithViewers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
