// kov-screenshot: a picture of kov's screen at a fixed instant, the program run whole on
// an emulated console with a clock set to that instant.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "machine/Composition.h"
#include "machine/ShiftJis.h"
#include "FixedInstantRun.h"

namespace {

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: kov-screenshot [options] OUT.png [-- KOV-ARGUMENTS...]\n"
               "  --at \"YYYY-MM-DD HH:MM:SS[Z]\"  the clock at the start, in the zone time of the site\n"
               "                  taken over, or UT with Z (default 2026-12-20 22:00:00)\n"
               "  --data DIR      directory of the data files (KOV); default: the current directory\n"
               "  --steps N       cycle steps to run after the first daily computation (default 2)\n"
               "  --interval S    seconds the clock moves on at every cycle step (default 0.5)\n"
               "  --keys LIST     keys tapped one by one, e.g. down*11,return\n"
               "                  (esc q p return rollup rolldown up down)\n"
               "  --title         take the title screen, before any data file is read\n"
               "  --first-key     take the screen at the first key read (e.g. the site selection)\n"
               "  --no-palette    a machine without the 4096-colour palette\n"
               "  --lang ja|en    the language of the screens (default ja)\n");
}

bool parseNumber(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stol(text);
  return value >= low && value <= high;
}

bool parseSeconds(const std::string& text, double& value) {
  char tail = 0;
  return std::sscanf(text.c_str(), "%lf%c", &value, &tail) == 1 && value >= 0 && value <= 86400;
}

int fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "kov-screenshot: %s%s\n", what, detail.c_str());
  usage(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kov::screenshot;
  RunRequest request;
  std::string out;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--") {
      ++i;
      break;
    } else if (a == "-h" || a == "--help") {
      usage(stdout);
      return 0;
    } else if (a == "--title") {
      request.stopAt = StopAt::title;
    } else if (a == "--first-key") {
      request.stopAt = StopAt::firstKey;
    } else if (a == "--no-palette") {
      request.colourMode3 = false;
    } else if (a == "--lang" && hasValue) {
      request.language = kov::parseLanguageName(argv[++i]);
      if (!request.language) return fail("not a language (ja or en): ", argv[i]);
    } else if ((a == "--at" || a == "--lang" || a == "--data" || a == "--steps" || a == "--interval" || a == "--keys") && !hasValue) {
      return fail("missing value after ", a);
    } else if (a == "--at") {
      const auto at = parseInstant(argv[++i]);
      if (!at) return fail("not a date and time (YYYY-MM-DD HH:MM:SS): ", argv[i]);
      request.at = *at;
    } else if (a == "--data") {
      request.dataDirectory = argv[++i];
    } else if (a == "--steps") {
      if (!parseNumber(argv[++i], 0, 100000000, request.steps)) return fail("not a number of steps: ", argv[i]);
    } else if (a == "--interval") {
      if (!parseSeconds(argv[++i], request.secondsPerStep)) return fail("not a number of seconds: ", argv[i]);
    } else if (a == "--keys") {
      const auto keys = parseKeys(argv[++i]);
      if (!keys) return fail("unknown key in ", argv[i]);
      request.keys = *keys;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option ", a);
    } else if (out.empty()) {
      out = a;
    } else {
      return fail("more than one output file: ", a);
    }
  }
  if (out.empty()) return fail("no output file", "");
  // The long options taken out as kov takes them; the command tail as DOS would hand the
  // rest over: the arguments joined with single blanks.
  std::vector<std::string> args(argv + i, argv + argc);
  try {
    request.options = kov::takeLongOptions(args);
  } catch (const kov::LongOptionError& e) {
    return fail(e.what(), "");
  }
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (k > 0) request.commandTail += ' ';
    request.commandTail += kov::sjisFromUtf8(args[k]);
  }

  kov::Console console;
  RunResult result;
  try {
    result = runAtInstant(request, console);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kov-screenshot: the program failed: %s\n", e.what());
    return 1;
  }
  if (result.end == RunResult::End::programEnded)
    std::fprintf(stderr, "kov-screenshot: the program ended (status %d) before the stop point\n", result.exitStatus);
  if (!kov::writeScreenPng(console, out)) {
    std::fprintf(stderr, "kov-screenshot: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
