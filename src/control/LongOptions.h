#pragma once
// The long options (--name[=value]): read from the arguments before anything else and
// taken out of them, so that the single-letter scanner sees the command text it always saw.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lang/Language.h"
#include "align/ImagingTarget.h"

namespace kov {

// A calendar date and time of day as written on the command line.
struct CivilTime {
  int year = 0, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// An instant asked for: the site's zone time, or UT when written with a Z.
struct TimeRequest {
  CivilTime time;
  bool universal = false;
  friend bool operator==(const TimeRequest&, const TimeRequest&) = default;
};

struct TableRequest {
  TimeRequest from, to;
  int stepMinutes = 0;
};

// The alignment mode: frames from files or a camera, plate-solved, give the polar axis.
struct AlignOptions {
  bool on = false;                     // --align
  double cameraScaleArcsec = 0;        // --camera-scale=ARCSEC_PER_PIXEL
  double focalLengthMm = 0;            // --focal-length=MM (with --pixel-size)
  double pixelSizeUm = 0;              // --pixel-size=UM
  std::string camera;                  // --camera=/dev/videoN or indi[:HOST[:PORT]][/DEVICE]
  std::optional<double> exposureSeconds;  // --exposure=SECONDS
  std::optional<double> gain;          // --gain=GAIN
  double solveSeconds = 20;            // --solve-time=SECONDS: the solver's CPU limit per frame
  std::vector<std::string> frames;     // the frame files (the arguments that name files)
  std::string mount;                   // --mount=indi[:HOST[:PORT]][/DEVICE]: kov turns the RA axis
  double raTurnDeg = 60;               // --ra-turn=DEG: how far, the sign the way (+: to a larger RA)
  bool raTurnGiven = false;
  // The knobs: what one clockwise turn changes the error it adjusts by (0: not known).
  double altitudeKnobArcmin = 0;       // --altitude-knob=ARCMIN
  double azimuthKnobArcmin = 0;        // --azimuth-knob=ARCMIN
  double backlashArcmin = 0;           // --backlash=ARCMIN
  // When the axis is near enough: a polar error given, or one from an imaging plan.
  std::optional<double> targetArcmin;  // --target=ARCMIN
  std::optional<align::ImagingPlan> imaging;  // --imaging=FOCAL_MM,PIXEL_UM,EXPOSURE_S[,DEC_DEG]
  bool truePole = false;               // --pole=true (refracted: the default)
  bool poleGiven = false;
  // The target in force, arc minutes.
  std::optional<double> target() const {
    if (targetArcmin) return targetArcmin;
    if (imaging) return align::targetArcminFor(*imaging);
    return std::nullopt;
  }
  // The scale in arcseconds per pixel, 0 when neither form was given.
  double scale() const {
    if (cameraScaleArcsec > 0) return cameraScaleArcsec;
    if (focalLengthMm > 0 && pixelSizeUm > 0) return 206.264806 * pixelSizeUm / focalLengthMm;
    return 0;
  }
};

struct LongOptions {
  bool help = false, version = false;
  bool clockLocal = false;             // --clock=local: the process's local time is the zone time
  std::optional<TimeRequest> at;       // --at=TIME
  std::optional<std::string> site;     // --site=N|NAME (UTF-8)
  bool once = false, json = false;     // --once, --json
  std::optional<TableRequest> table;   // --table=FROM,TO,STEP (implies once)
  bool precise = false;                // --precise
  bool night = false;                  // --night
  bool forceTerminal = false;          // --force-terminal
  bool serve = false;                  // --serve[=ADDR:PORT]
  std::string serveAddress = "127.0.0.1";
  int servePort = 8025;
  std::string serveControl = "keys";   // --serve-control=keys|none|all: what the page's keys may do
  // The language of the screens.
  std::optional<Language> lang;        // --lang=ja|en; without it the locale variables decide
  // Sites, zones and the options file.
  std::optional<std::string> zone;  // --zone=Area/City|±HH:MM: the zone of the site's clock
  std::optional<std::string> file;  // --file=PATH: the site file, any POSIX path
  bool noConfig = false;            // --no-config: kov.conf is not read
  AlignOptions align;                  // --align and its camera options
  // The air of the night for the refraction (--align, and -r with --precise): without them
  // the standard atmosphere at the site's elevation and 10 °C.
  std::optional<double> pressureHpa;   // --pressure=HPA
  std::optional<double> temperatureC;  // --temperature=C

  // The finder: its reticle and the calibration of a finder that differs from the drawn one.
  std::string reticle = "original";  // --reticle=original|clock|stars
  bool reticleGiven = false;
  float finderRotationDeg = 0;       // --finder-rotation=DEG, clockwise positive
  bool finderMirror = false;         // --finder-mirror
  bool finderRotationGiven = false;
  // Any of the three: the read-outs name the clock position and the transits.
  bool finderOptions() const { return reticleGiven || finderRotationGiven || finderMirror; }

  // No screen at all: the values are printed and the program ends.
  bool readOut() const { return once || json || table.has_value(); }
};

// A long option that cannot be taken; what() is one line for standard error.
class LongOptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes every argument that starts with "--" followed by a name out of `args` and reads
// it into the record; the other arguments stay, in their order.
LongOptions takeLongOptions(std::vector<std::string>& args);
// The same with the long options of a configuration file (`fileArgs`, "--name[=value]")
// before the command line's: a command-line option replaces the file's value, and the
// file's options that conflict with it; two conflicting options of the command line
// itself are a LongOptionError naming both.
LongOptions takeLongOptions(std::vector<std::string>& args, const std::vector<std::string>& fileArgs);
// TIME as --at takes it: YYYY-MM-DD HH:MM[:SS] (a T may stand for the blank), Z for UT.
std::optional<TimeRequest> parseTimeRequest(std::string_view text);

std::string longOptionsHelp();
// The name of every long option the scanner takes (without the dashes), in the table's order.
std::vector<std::string_view> longOptionNames();
std::string versionText();

}  // namespace kov
