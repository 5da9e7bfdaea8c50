#pragma once
// Ends the window's wait for events when a descriptor becomes readable (the browser view's:
// a new viewer waits for its first picture, a page sent a key): a thread of its own waits
// on the descriptor, empties it and pushes an event that the window's wait takes.
#include <thread>

namespace kov {

class DescriptorWaker {
 public:
  explicit DescriptorWaker(int descriptor);
  ~DescriptorWaker();
  DescriptorWaker(const DescriptorWaker&) = delete;
  DescriptorWaker& operator=(const DescriptorWaker&) = delete;

 private:
  int descriptor_;
  int stop_ = -1;
  std::thread thread_;
};

}  // namespace kov
