#pragma once
// The connections that have not yet handed in a whole request, and what to cut: each has
// one deadline for its request's headers, counted from its arrival (not from its last
// byte); at most `perAddress` wait at once from one client address, and at most `limit`
// in all, a newcomer beyond that pushing out the one that has waited longest. So
// connections without a valid token are bounded in number and in time, one address cannot
// take the room of the others, and a viewer whose request comes in one piece always gets
// its turn.
#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kov::web {

class RequestGuard {
 public:
  using Clock = std::chrono::steady_clock;
  // A connection as the guard knows it: its socket and its client's address.
  struct Entry {
    int socket;
    std::string address;
    Clock::time_point arrived;
  };

  RequestGuard(std::size_t limit, std::size_t perAddress, std::chrono::milliseconds deadline)
      : limit_(limit), perAddress_(perAddress), deadline_(deadline) {}

  // Whether a newcomer from `address` may wait for its request now; one that may not is
  // turned away before it costs the server anything.
  bool admits(const std::string& address) const;
  // A new connection; returns the sockets to cut to keep within the limit.
  std::vector<int> arrived(int socket, const std::string& address, Clock::time_point now);
  // Its request is in, or it is gone: the guard forgets it.
  void forget(int socket);
  // The sockets whose deadline has passed (each told once), forgotten.
  std::vector<int> overdue(Clock::time_point now);
  // When the next deadline falls, if any connection waits.
  std::optional<Clock::time_point> nextDeadline() const;
  std::size_t waiting() const { return order_.size(); }

 private:
  void drop(std::list<Entry>::iterator it);

  std::size_t limit_, perAddress_;
  std::chrono::milliseconds deadline_;
  std::list<Entry> order_;  // oldest first
  std::unordered_map<int, std::list<Entry>::iterator> index_;
  std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace kov::web
