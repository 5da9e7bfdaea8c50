#include "host/web/RequestGuard.h"

namespace kov::web {

std::vector<int> RequestGuard::arrived(const void* key, int socket, Clock::time_point now) {
  std::vector<int> cut;
  forget(key);
  order_.push_back(Entry{key, socket, now});
  index_[key] = std::prev(order_.end());
  while (order_.size() > limit_) {
    cut.push_back(order_.front().socket);
    index_.erase(order_.front().key);
    order_.pop_front();
  }
  return cut;
}

void RequestGuard::forget(const void* key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return;
  order_.erase(it->second);
  index_.erase(it);
}

std::vector<int> RequestGuard::overdue(Clock::time_point now) {
  std::vector<int> cut;
  while (!order_.empty() && order_.front().arrived + deadline_ <= now) {
    cut.push_back(order_.front().socket);
    index_.erase(order_.front().key);
    order_.pop_front();
  }
  return cut;
}

std::optional<RequestGuard::Clock::time_point> RequestGuard::nextDeadline() const {
  if (order_.empty()) return std::nullopt;
  return order_.front().arrived + deadline_;
}

}  // namespace kov::web
