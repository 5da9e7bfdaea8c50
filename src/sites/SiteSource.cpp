#include "sites/SiteSource.h"

#include "records/ProgramEnd.h"
#include "sites/CoordinateSite.h"
#include "sites/GpsSite.h"

namespace kov {

namespace {

class CoordinateSource : public SiteSource {
 public:
  explicit CoordinateSource(SiteRecord record) : record_(std::move(record)) {}
  SiteRecord take(Console&, const TextColours&, const Catalogue&) override { return record_; }

 private:
  SiteRecord record_;
};

class ReceiverSource : public SiteSource {
 public:
  ReceiverSource(std::unique_ptr<PositionSource> receiver, bool screen, std::chrono::milliseconds limit)
      : receiver_(std::move(receiver)), screen_(screen), limit_(limit) {}
  SiteRecord take(Console& console, const TextColours& colours, const Catalogue& catalogue) override {
    return screen_ ? waitForFixOnScreen(*receiver_, console, colours, catalogue) : waitForFix(*receiver_, limit_);
  }

 private:
  std::unique_ptr<PositionSource> receiver_;
  bool screen_;
  std::chrono::milliseconds limit_;
};

}  // namespace

std::unique_ptr<SiteSource> coordinateSource(const std::string& text) {
  std::string error;
  const auto site = coordinateSite(text, error);
  if (!site) throw UsageError("--site: " + error);
  return std::make_unique<CoordinateSource>(*site);
}

std::unique_ptr<SiteSource> receiverSource(std::unique_ptr<PositionSource> receiver, bool screen,
                                           std::chrono::milliseconds limit) {
  return std::make_unique<ReceiverSource>(std::move(receiver), screen, limit);
}

}  // namespace kov
