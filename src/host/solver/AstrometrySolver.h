#pragma once
// Plate solving with astrometry.net's solve-field, run as a child process on a FITS copy
// of the frame in a scratch folder of its own, which is removed afterwards.
#include <memory>
#include <string>
#include <vector>

#include "platform/PlateSolver.h"

namespace kov {

struct AstrometrySettings {
  std::string program = "solve-field";            // looked up in PATH
  std::string configFile = "/etc/astrometry.cfg"; // where solve-field finds its index folders
  std::string scratchParent;                      // empty: $TMPDIR or /tmp
  int tweakOrder = 3;                             // the SIP order asked for
};

// The scale range (arcminutes of quad size) of one index file.
struct IndexScale {
  std::string file;
  double lowArcmin = 0, highArcmin = 0;
};
// The index files in the folders that the configuration names (add_path lines).
std::vector<IndexScale> installedIndexes(const std::string& configFile);

std::unique_ptr<PlateSolver> makeAstrometrySolver(const AstrometrySettings& settings = {});

// Reads a FITS header's TAN(-SIP) solution; false with `why` when it holds none (a number
// that is not finite, or a singular matrix, counts as none).
bool readWcsHeader(const std::string& path, Wcs& wcs, std::string& why);

// The X and Y columns of a FITS table in the first extension (the solver's star list);
// false with `why` when there is none.
bool readStarList(const std::string& path, std::vector<double>& xs, std::vector<double>& ys, std::string& why);

// The distortion (SIP) order that this many matched stars carry, at most `highest`: each
// order's terms want several stars apiece, or the fit bends the field's edges.
int sipOrderFor(int matchedStars, int highest);

}  // namespace kov
