#pragma once
// The keys that make sense on the screen in use, for a front end that offers them as
// buttons (the browser view's page): each screen of the program says which it reads.
#include <string>
#include <vector>

namespace kov {

struct OfferedKey {
  std::string key;    // "return", "r", "k", "back", "f9", "ctrl-p", "esc", "q", "up", "down"
  std::string label;  // what its button says, in the language of the screens (UTF-8)
  bool operator==(const OfferedKey&) const = default;
};

struct ScreenKeys {
  std::string screen;  // "clock", "align", "sites", "gps"
  std::vector<OfferedKey> keys;
  bool operator==(const ScreenKeys&) const = default;
};

// Told by the program whenever the screen in use, or the keys it reads, change.
class KeyOffers {
 public:
  virtual ~KeyOffers() = default;
  virtual void offer(const ScreenKeys& keys) = 0;
};

}  // namespace kov
