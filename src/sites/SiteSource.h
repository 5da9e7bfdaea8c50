#pragma once
// Where the run's site comes from: the site files, coordinates typed on the command line,
// a GPS receiver. Each source yields the same site record; the run takes it over alike.
#include <chrono>
#include <memory>
#include <string>

#include "records/ColourScheme.h"
#include "records/SiteRecord.h"
#include "lang/Catalogue.h"
#include "platform/Position.h"

namespace kov {

class Console;

class SiteSource {
 public:
  virtual ~SiteSource() = default;
  // The site, with the screen (when the source needs one: a selection, a wait for a fix).
  virtual SiteRecord take(Console& console, const TextColours& colours, const Catalogue& catalogue) = 0;
  // A position of the source's own (coordinates, a receiver) rather than a file's site: it
  // has no zone of its own, and the machine's zone is its zone.
  virtual bool ownPosition() const { return true; }
};

// LAT,LON[,ELEVATION] (see CoordinateSite.h); UsageError when the text cannot be one.
std::unique_ptr<SiteSource> coordinateSource(const std::string& text);
// The receiver's first three-dimensional fix: on the screen as long as it takes, or
// without a screen within `limit` (see GpsSite.h).
std::unique_ptr<SiteSource> receiverSource(std::unique_ptr<PositionSource> receiver, bool screen,
                                           std::chrono::milliseconds limit);

}  // namespace kov
