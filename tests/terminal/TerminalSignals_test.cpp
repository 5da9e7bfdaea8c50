#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include "host/terminal/TerminalSignals.h"

namespace kov {
namespace {

// A resize that arrives while the notes are being taken is never lost: one thread takes
// the notes as fast as it can while resizes are sent to it one at a time, and each one is
// seen before the next is sent.
TEST(TerminalSignals, NoResizeIsLostWhileTheNotesAreTaken) {
  terminal::PreviousHandlers handlers;
  terminal::installSignalHandlers("", nullptr, handlers);
  std::atomic<long> seen{0};
  std::atomic<bool> stop{false};
  std::thread taker([&] {
    while (!stop.load())
      if (terminal::takeSignalNotes().resized) seen.fetch_add(1);
  });
  constexpr long kResizes = 5000;
  long lost = 0;
  for (long i = 1; i <= kResizes && lost == 0; ++i) {
    pthread_kill(taker.native_handle(), SIGWINCH);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (seen.load() < i - lost && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    if (seen.load() < i - lost) ++lost;
  }
  stop = true;
  taker.join();
  terminal::removeSignalHandlers(handlers);
  EXPECT_EQ(lost, 0) << "after " << seen.load() << " resizes seen";
}

}  // namespace
}  // namespace kov
