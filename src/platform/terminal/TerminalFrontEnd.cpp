// Placeholder until the terminal front end lands: paces at 60 steps a second.
#include "platform/terminal/TerminalFrontEnd.h"

#include <time.h>

namespace kov {
namespace {
class PlaceholderTerminal : public FrontEnd {
 public:
  void openScreen(Console&) override {}
  void refresh(Console&) override {
    timespec ts{0, 16'666'667};
    nanosleep(&ts, nullptr);
  }
  void close() override {}
};
}  // namespace
std::unique_ptr<FrontEnd> makeTerminalFrontEnd() { return std::make_unique<PlaceholderTerminal>(); }
}  // namespace kov
