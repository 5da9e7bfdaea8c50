#include "host/web/RequestGuard.h"

namespace kov::web {

bool RequestGuard::admits(const std::string& address) const {
  const auto it = byAddress_.find(address);
  return it == byAddress_.end() || it->second < perAddress_;
}

std::vector<int> RequestGuard::arrived(int socket, const std::string& address, Clock::time_point now) {
  std::vector<int> cut;
  forget(socket);
  order_.push_back(Entry{socket, address, now});
  index_[socket] = std::prev(order_.end());
  ++byAddress_[address];
  while (order_.size() > limit_) {
    cut.push_back(order_.front().socket);
    drop(order_.begin());
  }
  return cut;
}

void RequestGuard::forget(int socket) {
  const auto it = index_.find(socket);
  if (it != index_.end()) drop(it->second);
}

void RequestGuard::drop(std::list<Entry>::iterator it) {
  const auto count = byAddress_.find(it->address);
  if (count != byAddress_.end() && --count->second == 0) byAddress_.erase(count);
  index_.erase(it->socket);
  order_.erase(it);
}

std::vector<int> RequestGuard::overdue(Clock::time_point now) {
  std::vector<int> cut;
  while (!order_.empty() && order_.front().arrived + deadline_ <= now) {
    cut.push_back(order_.front().socket);
    drop(order_.begin());
  }
  return cut;
}

std::optional<RequestGuard::Clock::time_point> RequestGuard::nextDeadline() const {
  if (order_.empty()) return std::nullopt;
  return order_.front().arrived + deadline_;
}

}  // namespace kov::web
