#pragma once
// The alignment mode (--align): frames from a source, plate-solved, give where the polar
// axis points; the error against the pole of date is printed (--once) or shown live.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/ActiveSite.h"
#include "platform/FrameSource.h"
#include "platform/Mount.h"
#include "platform/PlateSolver.h"
#include "platform/Platform.h"
#include "align/Alignment.h"
#include "control/AlignExtras.h"
#include "control/LongOptions.h"

namespace kov {

// Takes the frames out of `args`: the arguments that name existing files, and those named
// as images (.fits, .fit, .fts, .png, .jpg, .jpeg) even where they do not exist.
std::vector<std::string> takeFrameFiles(std::vector<std::string>& args);

// The site as the alignment uses it, and the solver's hints for its hemisphere.
align::AlignSite alignSiteOf(const ActiveSite& site);
SolveHints solveHintsFor(const ActiveSite& site, const AlignOptions& options);
// The hints for the frame after `last`: where `last` was solved, with room for a turn of
// the RA axis; the first hints again (the whole sky) when it was not solved.
SolveHints hintsAfter(const SolveHints& first, const SolvedFrame& last);

// The same with the night's air and the pole that the options choose.
align::AlignSite alignSiteOf(const ActiveSite& site, const LongOptions& options);

// One frame's line of the read-out.
struct AlignFrameReport {
  SolvedFrame frame;
  std::string timeSource;  // "DATE-OBS", "file time", "--at", "camera"
  std::optional<MountPlace> mount;  // where the mount said it pointed at the exposure
};

// The read-out of a measurement as one JSON object, or as name: value lines.
std::string alignmentJson(const ActiveSite& site, const align::Alignment& alignment,
                          const std::vector<AlignFrameReport>& frames);
std::string alignmentLines(const ActiveSite& site, const align::Alignment& alignment,
                           const std::vector<AlignFrameReport>& frames);
std::string alignmentJson(const ActiveSite& site, const align::Alignment& alignment,
                          const std::vector<AlignFrameReport>& frames, const AlignExtras& extras);
std::string alignmentLines(const ActiveSite& site, const align::Alignment& alignment,
                           const std::vector<AlignFrameReport>& frames, const AlignExtras& extras);

struct AlignReadOut {
  std::string values;                 // standard output
  std::vector<std::string> messages;  // standard error (UTF-8)
  int status = 0;                     // 0: measured; 1: no two frames solved
};
// --align --once: start-up without a screen, every frame of the source solved, the error.
// With a mount (--mount), the RA axis is turned between the first two frames and back at the end.
AlignReadOut runAlignReadOut(Platform& platform, std::string_view commandTail, const LongOptions& options,
                             FrameSource& frames, PlateSolver& solver, Mount* mount = nullptr);

// --align with a screen: the frames are taken and solved away from the screen (the next
// one exposed while the last is solved); the screen follows the keys (Return takes a
// position, R starts again, Esc or Q ends) and shows each result as it comes. Ends with
// ProgramEnd, as the clock does.
void runAlignScreen(Platform& platform, std::string_view commandTail, const LongOptions& options, FrameSource& frames,
                    PlateSolver& solver, Mount* mount = nullptr);

}  // namespace kov
