// kov: choose the front end, run the program, give the screen back, report a failure.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/ConfigFile.h"
#include "control/LanguageOption.h"
#include "control/LongOptions.h"
#include "control/Program.h"
#include "hardcopy/PrintPreview.h"
#include "control/ReadOut.h"
#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "host/posix/PosixClock.h"
#include "host/posix/PosixEnvironment.h"
#include "host/posix/PosixFileSystem.h"
#include "host/posix/PosixPrinter.h"
#include "host/terminal/TerminalFrontEnd.h"
// The front ends and sources with libraries of their own are modules, opened when used.
#ifdef KOV_HAVE_WINDOW
#include "host/window/WindowModule.h"
#endif
#ifdef KOV_HAVE_ALIGN
#include "control/AlignMode.h"
#include "control/FastSolving.h"
#include "host/camera/CameraModules.h"
#include "host/posix/EndingSignals.h"
#endif
#ifdef KOV_HAVE_WEB
#include <unistd.h>

#include "host/web/WebModule.h"
#endif

namespace {

bool hasDisplay(const kov::Environment& env) {
  return !env.get("DISPLAY").empty() || !env.get("WAYLAND_DISPLAY").empty();
}

std::unique_ptr<kov::FrontEnd> chooseFrontEnd(const kov::Environment& env, const kov::LongOptions& options) {
  const std::string choice = env.get("KOV_SCREEN");
#ifdef KOV_HAVE_WINDOW
  const bool display = hasDisplay(env);
  if (!options.forceTerminal && (choice == "window" || (choice.empty() && display))) {
    std::string why;
    try {
      const auto& module = kov::loadModule<kov::WindowModule>(kov::kWindowModule);
      if (auto window = module.make(kov::WindowSettings{.night = options.night}, &why)) return window;
    } catch (const kov::ModuleMissing& e) {
      // Without the window's package, a display is no reason to fail: the terminal serves.
      why = e.what();
    }
    if (choice == "window") throw kov::FatalError("KOV_SCREEN=window, but no window can be opened: " + why);
  }
#else
  if (choice == "window" && !options.forceTerminal)
    throw kov::FatalError("this kov was built without the window front end");
#endif
  // The terminal checks, when the screen comes up, that it has a terminal that can show it.
  return kov::makeTerminalFrontEnd({.night = options.night, .forceTerminal = options.forceTerminal});
}

// --serve: the browser view beside the local front end, or alone where there is neither
// a terminal on standard input nor a display.
struct Serving {
#ifdef KOV_HAVE_WEB
  std::unique_ptr<kov::web::WebView> view;
  std::string announcement;
  bool alone = false;
#endif
  void stop() {
#ifdef KOV_HAVE_WEB
    if (view) view->stop();
#endif
  }
  // After the end the address stays on the normal screen (the server has stopped by then).
  void announceAfterTheEnd() const {
#ifdef KOV_HAVE_WEB
    if (view && !alone) std::fputs(announcement.c_str(), stderr);
#endif
  }
};

std::unique_ptr<kov::FrontEnd> serveFrontEnd(const kov::LongOptions& options, const kov::Environment& env, Serving& serving) {
#ifdef KOV_HAVE_WEB
  const auto& web = kov::loadModule<kov::web::WebModule>(kov::web::kWebModule);
  kov::web::ServeSettings settings;
  settings.address = options.serveAddress;
  settings.port = options.servePort;
  settings.night = options.night;
  kov::web::WebStart started = web.start(settings, env.get("KOV_SERVE_TOKEN"), env.get("KOV_SERVE_NOTICE_SECONDS"));
  serving.view = std::move(started.view);
  serving.announcement = started.announcement;
  std::fputs(serving.announcement.c_str(), stderr);
  std::fputs(started.scanCode.c_str(), stderr);
  serving.alone = !isatty(STDIN_FILENO) && env.get("KOV_SCREEN").empty() && !hasDisplay(env);
  if (serving.alone) return web.headless(*serving.view);
  const kov::Catalogue catalogue = kov::catalogueInForce(options.lang, env);
  return web.mirrored(chooseFrontEnd(env, options), *serving.view, catalogue, started);
#else
  (void)options, (void)env, (void)serving;
  throw kov::UsageError("this kov was built without the browser view (--serve)");
#endif
}

#ifdef KOV_HAVE_ALIGN
// --align: the frames from the files named, or from --camera.
std::unique_ptr<kov::FrameSource> alignFrameSource(const kov::AlignOptions& align) {
  if (align.camera.empty()) return kov::loadModule<kov::FramesModule>(kov::kFramesModule).files(align.frames);
  if (align.camera.rfind("/dev/", 0) == 0) {
#ifdef KOV_HAVE_V4L2
    auto camera = kov::loadModule<kov::V4l2Module>(kov::kV4l2Module).open(align.camera);
    if (align.exposureSeconds && !camera->setExposure(*align.exposureSeconds))
      std::fprintf(stderr, "kov: %s does not take an exposure time\n", align.camera.c_str());
    if (align.gain && !camera->setGain(*align.gain))
      std::fprintf(stderr, "kov: %s does not take a gain\n", align.camera.c_str());
    return camera;
#else
    throw kov::UsageError("this kov was built without V4L2 cameras (Debian package libv4l-dev)");
#endif
  }
  if (align.camera.rfind("indi", 0) == 0) {
#ifdef KOV_HAVE_INDI
    const auto& indi = kov::loadModule<kov::IndiModule>(kov::kIndiModule);
    kov::IndiAddress address;
    if (!indi.parse(align.camera, address))
      throw kov::UsageError("--camera: '" + align.camera + "' is not indi[:HOST[:PORT]][/DEVICE]");
    auto camera = indi.open(address, align.exposureSeconds.value_or(2.0), 15);
    if (align.gain && !camera->setGain(*align.gain))
      std::fprintf(stderr, "kov: the INDI camera does not take a gain\n");
    return camera;
#else
    throw kov::UsageError("this kov was built without INDI cameras (Debian package libindi-dev)");
#endif
  }
  throw kov::UsageError("--camera: '" + align.camera + "' is neither /dev/videoN nor indi[:HOST[:PORT]][/DEVICE]");
}

// --mount: the telescope that turns the RA axis; none without the option.
std::unique_ptr<kov::Mount> alignMount(const kov::AlignOptions& align) {
  if (align.mount.empty()) return nullptr;
#ifdef KOV_HAVE_INDI
  const auto& indi = kov::loadModule<kov::IndiModule>(kov::kIndiModule);
  kov::IndiAddress address;
  if (!indi.parse(align.mount, address))
    throw kov::UsageError("--mount: '" + align.mount + "' is not indi[:HOST[:PORT]][/DEVICE]");
  return indi.openMount(address, 15);
#else
  throw kov::UsageError("this kov was built without INDI mounts (Debian package libindi-dev)");
#endif
}
#endif

// The command tail as DOS would hand it over: the arguments joined with single blanks.
std::string commandTail(const std::vector<std::string>& args) {
  std::string tail;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += kov::sjisFromUtf8(args[i]);
  }
  return tail;
}

// The long options first, before any screen: the original scanner sees the rest. Returns
// the exit status when the options alone end the run (an error, --help, --version).
std::optional<int> takeOptions(std::vector<std::string>& args, kov::LongOptions& options) {
  try {
    options = kov::takeOptionsWithConfigFile(args, kov::PosixEnvironment{});  // kov.conf's options, then the command line's
  } catch (const kov::LongOptionError& e) {
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 2;
  }
  if (options.help) std::fputs(kov::longOptionsHelp().c_str(), stdout);
  if (options.version) std::fputs(kov::versionText().c_str(), stdout);
  if (options.help || options.version) return 0;
  return std::nullopt;
}

// --align: where its frames come from and what solves them, set up before any screen.
struct Alignment {
#ifdef KOV_HAVE_ALIGN
  std::unique_ptr<kov::FrameSource> frames;
  std::unique_ptr<kov::PlateSolver> solver;
  std::unique_ptr<kov::Mount> mount;  // --mount: nothing without it
  // Last, to go first: a signal that ends the run ends the solver's child processes and
  // removes its scratch folder before the process goes.
  std::unique_ptr<kov::EndingSignals> ends;
#endif
};

// Returns the exit status when the alignment cannot start.
std::optional<int> prepareAlignment(std::vector<std::string>& args, kov::LongOptions& options, Alignment& alignment) {
  if (!options.align.on) return std::nullopt;
#ifdef KOV_HAVE_ALIGN
  options.align.frames = kov::takeFrameFiles(args);
  if (options.align.frames.empty() && options.align.camera.empty()) {
    std::fprintf(stderr, "kov: --align needs frame files or --camera=SOURCE\n");
    return 2;
  }
  try {
    alignment.mount = alignMount(options.align);
    alignment.frames = alignFrameSource(options.align);
  } catch (const kov::UsageError& e) {
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 1;
  }
  try {
    const auto& frames = kov::loadModule<kov::FramesModule>(kov::kFramesModule);
    alignment.solver = std::make_unique<kov::DownsampledSolver>(frames.solver({}));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 1;
  }
  alignment.ends = std::make_unique<kov::EndingSignals>([&alignment] {
    alignment.frames->interrupt();
    alignment.solver->interrupt();
  });
  return std::nullopt;
#else
  (void)args, (void)alignment;
  std::fprintf(stderr, "kov: this kov was built without the alignment mode (needs libcfitsio-dev and libjpeg62-turbo-dev)\n");
  return 2;
#endif
}

// The notes for standard error, after the screen is given back.
void reportNotes(const kov::EndNotes& notes) {
  for (const std::string& note : notes.notes()) std::fprintf(stderr, "kov: %s\n", note.c_str());
}

// The read-out has no screen at all: the console is never shown.
int readOut(kov::Platform& platform, const std::vector<std::string>& args, const kov::LongOptions& options,
            Alignment& alignment) {
#ifdef KOV_HAVE_ALIGN
  if (options.align.on) {
    const kov::AlignReadOut out =
        kov::runAlignReadOut(platform, commandTail(args), options, *alignment.frames, *alignment.solver,
                             alignment.mount.get());
    for (const std::string& line : out.messages) std::fprintf(stderr, "kov: %s\n", line.c_str());
    std::fputs(out.values.c_str(), stdout);
    return std::fflush(stdout) == 0 ? out.status : 1;
  }
#else
  (void)alignment;
#endif
  // Rows go out as they are made, the first at once; what the original scanner wrote
  // (a bad option line) goes to standard error.
  bool first = true;
  kov::writeReadOut(platform, commandTail(args), options,
                    {[&first](std::string_view text) {
                       if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
                           (first && std::fflush(stdout) != 0))
                         throw kov::FatalError(std::string("standard output: ") + std::strerror(errno));
                       first = false;
                     },
                     [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }});
  reportNotes(platform.console.endOfRun());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// What the program wrote last with line ends stays on the normal screen: after its own
// ends (0) and its refusal of a bad value (2), not after a signal.
int reportEnd(const kov::ProgramEnd& end, const kov::EndNotes& notes, const Serving& serving) {
  if (end.leaveTranscript && (end.status == 0 || end.status == 2))
    for (const std::string& line : notes.transcript()) std::printf("%s\n", kov::utf8FromSjis(line).c_str());
  std::fflush(stdout);
  reportNotes(notes);
  serving.announceAfterTheEnd();
  return end.status;
}

// The notes first: a site file that cannot be used is named before the site that is not
// there.
int reportFailure(const std::exception& e, const kov::EndNotes& notes, int status) {
  reportNotes(notes);
  std::fprintf(stderr, "kov: %s\n", e.what());
  return status;
}

// One run, from the screen up to the end; every end comes out as an exception.
int run(const std::vector<std::string>& args, const kov::LongOptions& options, Alignment& alignment,
        kov::Console& console, std::unique_ptr<kov::FrontEnd>& frontEnd, Serving& serving) {
  kov::PosixEnvironment environment;
  if (!options.readOut()) {
    frontEnd = options.serve ? serveFrontEnd(options, environment, serving) : chooseFrontEnd(environment, options);
    console.setFrontEnd(frontEnd.get());
  }
  kov::PosixClock clock;
  kov::PosixFileSystem files;
  std::unique_ptr<kov::Printer> printer = kov::makePrinter(environment, kov::pagePicturePng);
  kov::Platform platform{console, clock, files, environment, *printer};
  if (options.readOut()) return readOut(platform, args, options, alignment);
#ifdef KOV_HAVE_ALIGN
  if (options.align.on) kov::runAlignScreen(platform, commandTail(args), options, *alignment.frames, *alignment.solver,
                                           alignment.mount.get());
#endif
  kov::runProgram(platform, commandTail(args), options);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  kov::LongOptions options;
  if (const std::optional<int> status = takeOptions(args, options)) return *status;
  Alignment alignment;
  if (const std::optional<int> status = prepareAlignment(args, options, alignment)) return *status;
  kov::EndNotes notes;
  kov::Console console(nullptr, &notes);
  std::unique_ptr<kov::FrontEnd> frontEnd;
  Serving serving;
  // Whichever way the run ends: the screen given back, the browser view stopped.
  const auto giveBack = [&] {
    if (frontEnd) frontEnd->close();
    serving.stop();
  };
  try {
    return run(args, options, alignment, console, frontEnd, serving);
  } catch (const kov::ProgramEnd& end) {
    giveBack();
    return reportEnd(end, notes, serving);
  } catch (const kov::UsageError& e) {
    giveBack();
    return reportFailure(e, notes, 2);
  } catch (const std::exception& e) {
    giveBack();
    return reportFailure(e, notes, 1);
  }
}
