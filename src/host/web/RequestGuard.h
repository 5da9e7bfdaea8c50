#pragma once
// The connections that have not yet handed in a whole request, and what to cut: each has
// one deadline for its request's headers, counted from its arrival (not from its last
// byte), and at most `limit` wait at once; a newcomer beyond that pushes out the one that
// has waited longest. So connections without a valid token are bounded in number and in
// time, and a viewer whose request comes in one piece always gets its turn.
#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kov::web {

class RequestGuard {
 public:
  using Clock = std::chrono::steady_clock;
  // A connection as the guard knows it: an opaque key and its socket.
  struct Entry {
    const void* key;
    int socket;
    Clock::time_point arrived;
  };

  RequestGuard(std::size_t limit, std::chrono::milliseconds deadline) : limit_(limit), deadline_(deadline) {}

  // A new connection; returns the sockets to cut to keep within the limit.
  std::vector<int> arrived(const void* key, int socket, Clock::time_point now);
  // Its request is in, or it is gone: the guard forgets it.
  void forget(const void* key);
  // The sockets whose deadline has passed (each told once), forgotten.
  std::vector<int> overdue(Clock::time_point now);
  // When the next deadline falls, if any connection waits.
  std::optional<Clock::time_point> nextDeadline() const;
  std::size_t waiting() const { return order_.size(); }

 private:
  std::size_t limit_;
  std::chrono::milliseconds deadline_;
  std::list<Entry> order_;  // oldest first
  std::unordered_map<const void*, std::list<Entry>::iterator> index_;
};

}  // namespace kov::web
