// Placeholder until the printer port lands.
#include "platform/posix/PosixPrinter.h"

namespace kov {
namespace {
class NullPrinter : public Printer {
 public:
  void sendByte(std::uint8_t) override {}
};
}  // namespace
std::unique_ptr<Printer> makePrinter(const Environment&) { return std::make_unique<NullPrinter>(); }
}  // namespace kov
