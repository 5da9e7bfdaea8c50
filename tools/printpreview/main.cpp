// kov-printpreview: the page a printer stream of kov's hardcopy would print, as a PNG.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "hardcopy/PrintPreview.h"
#include "platform/Png.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: kov-printpreview [--upright] IN.prn OUT.png\n"
               "  IN.prn   printer stream of a hardcopy, - for standard input\n"
               "  OUT.png  picture of the printed page, - for standard output\n"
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

}  // namespace

int main(int argc, char** argv) {
  bool upright = false;
  std::string names[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--upright") {
      upright = true;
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
  kov::PrintedPage page = kov::decodePrinterStream(stream);
  for (const std::string& p : page.problems) std::fprintf(stderr, "kov-printpreview: %s\n", p.c_str());
  if (page.moreProblems) std::fprintf(stderr, "kov-printpreview: and %zu more problems\n", page.moreProblems);
  if (page.width == 0) std::fprintf(stderr, "kov-printpreview: no bit-image line in %s\n", names[0].c_str());
  if (upright) page = kov::turnUpright(page);
  if (page.width == 0 || page.height == 0) {
    page.width = page.height = 1;  // a blank sheet
    page.dots.assign(1, 0);
  }

  const std::string png = kov::encodePng(page.width, page.height, kov::pageRgb(page));
  bool written;
  if (names[1] == "-") {
    written = std::fwrite(png.data(), 1, png.size(), stdout) == png.size() && std::fflush(stdout) == 0;
  } else {
    std::ofstream out(names[1], std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    written = static_cast<bool>(out);
  }
  if (!written) {
    std::fprintf(stderr, "kov-printpreview: cannot write %s\n", names[1].c_str());
    return 2;
  }
  return page.problems.empty() && page.width > 0 ? 0 : 1;
}
