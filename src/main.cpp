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
#ifdef KOV_HAVE_WINDOW
#include "host/window/WindowFrontEnd.h"
#endif
#ifdef KOV_HAVE_ALIGN
#include "control/AlignMode.h"
#include "host/camera/ImageFiles.h"
#include "host/posix/EndingSignals.h"
#include "host/solver/AstrometrySolver.h"
#ifdef KOV_HAVE_V4L2
#include "host/camera/V4l2Camera.h"
#endif
#ifdef KOV_HAVE_INDI
#include "host/camera/IndiCamera.h"
#endif
#endif
#ifdef KOV_HAVE_WEB
#include <unistd.h>

#include "host/web/PageAddress.h"
#include "host/web/ServeToken.h"
#include "host/web/WebFrontEnds.h"
#include "host/web/WebView.h"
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
    if (auto window = kov::makeWindowFrontEnd(kov::WindowSettings{.night = options.night}, &why)) return window;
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
  kov::web::ServeSettings settings;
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
  serving.settings.address = options.serveAddress;
  serving.settings.port = options.servePort;
  serving.settings.night = options.night;
  serving.settings.token = kov::web::serveToken(env.get("KOV_SERVE_TOKEN"));
  const auto noticeTime = kov::web::noticeTime(env.get("KOV_SERVE_NOTICE_SECONDS"));
  serving.view = kov::web::WebView::start(serving.settings);
  const std::vector<kov::web::InterfaceAddress> interfaces = kov::web::interfaceAddresses();
  serving.announcement = kov::web::announcement(serving.settings, serving.view->port(), interfaces);
  std::fputs(serving.announcement.c_str(), stderr);
  const std::vector<std::string> pages = kov::web::pageAddresses(serving.settings, serving.view->port(), interfaces);
  std::fputs(kov::web::scanCodeText(pages.front()).c_str(), stderr);
  serving.alone = !isatty(STDIN_FILENO) && env.get("KOV_SCREEN").empty() && !hasDisplay(env);
  if (serving.alone) return kov::web::makeHeadlessFrontEnd(*serving.view);
  const kov::Catalogue catalogue = kov::catalogueInForce(options.lang, env);
  kov::web::AddressNotice notice(kov::web::addressTexts(catalogue), pages, std::chrono::steady_clock::now(), noticeTime);
  return kov::web::makeMirroredFrontEnd(chooseFrontEnd(env, options), *serving.view, std::move(notice));
#else
  (void)options, (void)env, (void)serving;
  throw kov::UsageError("this kov was built without the browser view (--serve)");
#endif
}

#ifdef KOV_HAVE_ALIGN
// --align: the frames from the files named, or from --camera.
std::unique_ptr<kov::FrameSource> alignFrameSource(const kov::AlignOptions& align) {
  if (align.camera.empty()) return kov::makeImageFileSource(align.frames);
  if (align.camera.rfind("/dev/", 0) == 0) {
#ifdef KOV_HAVE_V4L2
    auto camera = kov::openV4l2Camera(align.camera);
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
    kov::IndiAddress address;
    if (!kov::parseIndiAddress(align.camera, address))
      throw kov::UsageError("--camera: '" + align.camera + "' is not indi[:HOST[:PORT]][/DEVICE]");
    auto camera = kov::openIndiCamera(address, align.exposureSeconds.value_or(2.0));
    if (align.gain && !camera->setGain(*align.gain))
      std::fprintf(stderr, "kov: the INDI camera does not take a gain\n");
    return camera;
#else
    throw kov::UsageError("this kov was built without INDI cameras (Debian package libindi-dev)");
#endif
  }
  throw kov::UsageError("--camera: '" + align.camera + "' is neither /dev/videoN nor indi[:HOST[:PORT]][/DEVICE]");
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
    alignment.frames = alignFrameSource(options.align);
  } catch (const kov::UsageError& e) {
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 1;
  }
  alignment.solver = kov::makeAstrometrySolver();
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

// The read-out has no screen at all: the console is never shown.
int readOut(kov::Platform& platform, const std::vector<std::string>& args, const kov::LongOptions& options,
            Alignment& alignment) {
#ifdef KOV_HAVE_ALIGN
  if (options.align.on) {
    const kov::AlignReadOut out =
        kov::runAlignReadOut(platform, commandTail(args), options, *alignment.frames, *alignment.solver);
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
  for (const std::string& note : platform.console.endNotes()) std::fprintf(stderr, "kov: %s\n", note.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// What the program wrote last with line ends stays on the normal screen: after its own
// ends (0) and its refusal of a bad value (2), not after a signal.
int reportEnd(const kov::ProgramEnd& end, const kov::Console& console, const Serving& serving) {
  if (end.leaveTranscript && (end.status == 0 || end.status == 2))
    for (const std::string& line : console.transcript()) std::printf("%s\n", kov::utf8FromSjis(line).c_str());
  std::fflush(stdout);
  for (const std::string& note : console.endNotes()) std::fprintf(stderr, "kov: %s\n", note.c_str());
  serving.announceAfterTheEnd();
  return end.status;
}

// The notes first: a site file that cannot be used is named before the site that is not
// there.
int reportFailure(const std::exception& e, const kov::Console& console, int status) {
  for (const std::string& note : console.endNotes()) std::fprintf(stderr, "kov: %s\n", note.c_str());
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
  if (options.align.on) kov::runAlignScreen(platform, commandTail(args), options, *alignment.frames, *alignment.solver);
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
  kov::Console console;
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
    return reportEnd(end, console, serving);
  } catch (const kov::UsageError& e) {
    giveBack();
    return reportFailure(e, console, 2);
  } catch (const std::exception& e) {
    giveBack();
    return reportFailure(e, console, 1);
  }
}
