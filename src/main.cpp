// kov: choose the front end, run the program, give the screen back, report a failure.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "control/Program.h"
#include "platform/ProgramEnd.h"
#include "platform/ShiftJis.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixEnvironment.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixPrinter.h"
#include "platform/terminal/TerminalFrontEnd.h"
#ifdef KOV_HAVE_WINDOW
#include "platform/window/WindowFrontEnd.h"
#endif

namespace {

std::unique_ptr<kov::FrontEnd> chooseFrontEnd(const kov::Environment& env) {
  const std::string choice = env.get("KOV_SCREEN");
#ifdef KOV_HAVE_WINDOW
  const bool display = !env.get("DISPLAY").empty() || !env.get("WAYLAND_DISPLAY").empty();
  if (choice == "window" || (choice.empty() && display)) {
    if (auto window = kov::makeWindowFrontEnd()) return window;
    if (choice == "window") throw kov::FatalError("no window can be opened (KOV_SCREEN=window)");
  }
#else
  if (choice == "window") throw kov::FatalError("this kov was built without the window front end");
#endif
  return kov::makeTerminalFrontEnd();
}

// The command tail as DOS would hand it over: the arguments joined with single blanks.
std::string commandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += kov::sjisFromUtf8(argv[i]);
  }
  return tail;
}

}  // namespace

int main(int argc, char** argv) {
  kov::PosixEnvironment environment;
  std::unique_ptr<kov::FrontEnd> frontEnd;
  kov::Console console;
  try {
    frontEnd = chooseFrontEnd(environment);
    console.setFrontEnd(frontEnd.get());
    kov::PosixClock clock;
    kov::PosixFileSystem files;
    std::unique_ptr<kov::Printer> printer = kov::makePrinter(environment);
    kov::Platform platform{console, clock, files, environment, *printer};
    kov::runProgram(platform, commandTail(argc, argv));
  } catch (const kov::ProgramEnd& end) {
    if (frontEnd) frontEnd->close();
    // What the program wrote last with line ends stays on the normal screen.
    if (end.status == 0 && end.leaveTranscript)
      for (const std::string& line : console.transcript()) std::printf("%s\n", kov::utf8FromSjis(line).c_str());
    std::fflush(stdout);
    return end.status;
  } catch (const std::exception& e) {
    if (frontEnd) frontEnd->close();
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 1;
  }
  return 0;
}
