// kov-printpreview: the pages a printer stream of kov's hardcopy would print, as PNG
// pictures, one per page.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "machine/Png.h"
#include "hardcopy/PrintPreview.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: kov-printpreview [--upright] [--page N] IN.prn OUT.png\n"
               "  IN.prn     printer stream of one or more hardcopies, - for standard input\n"
               "  OUT.png    picture of the printed page, - for standard output; a stream of\n"
               "             several pages gives OUT-1.png, OUT-2.png, ... (one per page)\n"
               "  --page N   only page N (1 = the first hardcopy), written to OUT.png\n"
               "  --upright  turn the page back a quarter turn, so that the screen reads normally\n");
}

bool readAll(const std::string& name, std::string& bytes) {
  if (name == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    bytes = s.str();
    return !std::cin.bad();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeAll(const std::string& name, const std::string& bytes) {
  if (name == "-") return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// OUT.png with the page number before the extension: OUT-2.png.
std::string numbered(const std::string& name, std::size_t number) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  const std::size_t cut = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
  return name.substr(0, cut) + "-" + std::to_string(number) + name.substr(cut);
}

// Reports the page's problems and writes its picture; false when it cannot be written.
bool writePage(kov::PrintedPage page, bool upright, const std::string& prefix, const std::string& out) {
  for (const std::string& p : page.problems) std::fprintf(stderr, "kov-printpreview: %s%s\n", prefix.c_str(), p.c_str());
  if (page.moreProblems)
    std::fprintf(stderr, "kov-printpreview: %sand %zu more problems\n", prefix.c_str(), page.moreProblems);
  if (page.width == 0) std::fprintf(stderr, "kov-printpreview: %sno bit-image line\n", prefix.c_str());
  if (upright) page = kov::turnUpright(page);
  if (page.width == 0 || page.height == 0) {
    page.width = page.height = 1;  // a blank sheet
    page.dots.assign(1, 0);
  }
  if (writeAll(out, kov::encodePng(page.width, page.height, kov::pageRgb(page)))) return true;
  std::fprintf(stderr, "kov-printpreview: cannot write %s\n", out.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool upright = false;
  long pageWanted = 0;  // 0: every page
  std::string names[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--upright") {
      upright = true;
    } else if (a == "--page" || a.rfind("--page=", 0) == 0) {
      std::string value = a == "--page" ? (i + 1 < argc ? argv[++i] : "") : a.substr(7);
      char* end = nullptr;
      errno = 0;
      pageWanted = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || errno != 0 || pageWanted < 1) {
        std::fprintf(stderr, "kov-printpreview: --page needs a page number from 1 on, not \"%s\"\n", value.c_str());
        return 2;
      }
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "kov-printpreview: unknown option %s\n", a.c_str());
      usage();
      return 2;
    } else if (count < 2) {
      names[count++] = a;
    } else {
      usage();
      return 2;
    }
  }
  if (count != 2) {
    usage();
    return 2;
  }

  std::string stream;
  if (!readAll(names[0], stream)) {
    std::fprintf(stderr, "kov-printpreview: cannot read %s: %s\n", names[0].c_str(), std::strerror(errno));
    return 2;
  }
  std::vector<kov::PrintedPage> pages = kov::decodePrinterPages(stream);
  if (pages.empty()) pages.emplace_back();  // a blank sheet, reported as such
  if (pageWanted > static_cast<long>(pages.size())) {
    std::fprintf(stderr, "kov-printpreview: %s holds %zu page%s\n", names[0].c_str(), pages.size(),
                 pages.size() == 1 ? "" : "s");
    return 2;
  }
  if (pageWanted == 0 && pages.size() > 1 && names[1] == "-") {
    std::fprintf(stderr, "kov-printpreview: %s holds %zu pages: choose one with --page N to write it to standard output\n",
                 names[0].c_str(), pages.size());
    return 2;
  }

  bool clean = true;
  for (std::size_t n = 1; n <= pages.size(); ++n) {
    if (pageWanted != 0 && static_cast<long>(n) != pageWanted) continue;
    kov::PrintedPage& page = pages[n - 1];
    clean = clean && page.problems.empty() && page.width > 0;
    const bool several = pageWanted == 0 && pages.size() > 1;
    const std::string prefix = pages.size() > 1 ? "page " + std::to_string(n) + ": " : "";
    if (!writePage(std::move(page), upright, prefix, several ? numbered(names[1], n) : names[1])) return 2;
  }
  return clean ? 0 : 1;
}
