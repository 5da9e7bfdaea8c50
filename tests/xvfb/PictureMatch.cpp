// xvfb-picture: finds kov's 640 x 400 picture in a capture of the X screen and compares
// it with kov-screenshot's rendering of the same run.
//
//   xvfb-picture match SCREEN.ppm X Y W H REFERENCE.ppm OUT.ppm graphic|whole [north|south]
//     SCREEN.ppm is the whole X screen, X Y W H the window's place on it (xwininfo).
//     The window shows the picture at the largest whole scale k that fits, centred, the
//     rest black. The picture is taken back to 640 x 400 (OUT.ppm) and compared pixel by
//     pixel with REFERENCE.ppm: "whole" compares every pixel; "graphic" (the reticle and
//     its panel) leaves out the star marker, which has moved since the reference instant,
//     and the four cycle values of the panel, which the clock changes.
//   xvfb-picture night SCREEN.ppm X Y W H
//     The window in night colours: no pixel with green or blue above 5 % of full scale,
//     the picture not blank, and the brightest red that of the star marker (yellow by day).
//   xvfb-picture runs FIRST.ppm SECOND.ppm
//     Two pictures of one run taken a second or more apart: the cycle values moved on (the
//     rest of each picture is compared with the reference by match).
//
// Exit status 0 when everything matches, 1 when something differs, 2 on a usage error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 400;
constexpr int kCellWidth = 8, kCellHeight = 16;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Colours of the colour set-up as the palette shows them.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kHairColour{0, 0, 0};       // the scale colour: southern ring, cross-hairs, southern scale
constexpr Rgb kDiscColour{0, 153, 0};     // fill of the reticle disc
constexpr Rgb kLabelColour{255, 0, 0};    // hour and year labels
constexpr Rgb kStarColour{255, 255, 0};   // star marker

// Binary PPM (P6) with one or two bytes a sample; two-byte samples keep their high byte.
std::optional<Image> readPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string magic;
  long fields[3] = {0, 0, 0};
  in >> magic;
  for (long& f : fields) {
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> f;
  }
  if (!in || magic != "P6" || fields[0] <= 0 || fields[1] <= 0 || fields[2] <= 0 || fields[2] > 65535) return std::nullopt;
  in.get();
  const int bytesPerSample = fields[2] > 255 ? 2 : 1;
  Image image{static_cast<int>(fields[0]), static_cast<int>(fields[1]), {}};
  std::vector<unsigned char> raw(static_cast<std::size_t>(image.width) * image.height * 3 * bytesPerSample);
  if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()))) return std::nullopt;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const unsigned char* p = &raw[i * 3 * bytesPerSample];
    image.pixels[i] = {p[0], p[bytesPerSample], p[2 * bytesPerSample]};
  }
  return image;
}

bool writePpm(const Image& image, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  for (const Rgb& p : image.pixels) out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
  return static_cast<bool>(out);
}

int failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

std::string str(long n) { return std::to_string(n); }

// A text cell, 1-based row and column as the program places its texts.
struct Cell {
  int row, column;
};
bool inCell(int x, int y, int row, int firstColumn, int lastColumn) {
  return y / kCellHeight + 1 == row && x / kCellWidth + 1 >= firstColumn && x / kCellWidth + 1 <= lastColumn;
}

// The cells of the cycle values: local sidereal time, azimuth, altitude, finder hour angle.
bool inCycleValues(int x, int y) {
  for (const int row : {9, 12, 15, 23})
    if (inCell(x, y, row, 51, 80)) return true;
  return false;
}

struct Box {
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
  bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  void add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
};

// The star marker's dots: the star colour inside the reticle area.
std::vector<std::pair<int, int>> markerDots(const Image& image, Box& box) {
  std::vector<std::pair<int, int>> dots;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if (image.at(x, y) == kStarColour) dots.emplace_back(x, y), box.add(x, y);
  return dots;
}

// Takes the picture out of the capture of the window: the scale, the letterbox and the
// dots, each k x k screen pixels of one colour.
std::optional<Image> pictureInWindow(const Image& screen, int wx, int wy, int ww, int wh) {
  if (wx < 0 || wy < 0 || ww <= 0 || wh <= 0 || wx + ww > screen.width || wy + wh > screen.height) {
    check(false, "window " + str(ww) + "x" + str(wh) + "+" + str(wx) + "+" + str(wy) + " lies on the screen");
    return std::nullopt;
  }
  const int k = std::min(ww / kWidth, wh / kHeight);
  if (k < 1) {
    check(false, "window " + str(ww) + "x" + str(wh) + " holds the picture at a whole scale");
    return std::nullopt;
  }
  const int left = (ww - kWidth * k) / 2, top = (wh - kHeight * k) / 2;
  std::printf("  scale %d: picture %dx%d at (%d,%d) in the %dx%d window at +%d+%d\n", k, kWidth * k, kHeight * k, left,
              top, ww, wh, wx, wy);
  long letterbox = 0, letterboxLit = 0;
  for (int y = 0; y < wh; ++y)
    for (int x = 0; x < ww; ++x)
      if (x < left || x >= left + kWidth * k || y < top || y >= top + kHeight * k) {
        ++letterbox;
        if (!(screen.at(wx + x, wy + y) == kBlack)) ++letterboxLit;
      }
  check(letterboxLit == 0, "letterbox black: " + str(letterbox) + " pixels, " + str(letterboxLit) + " not black");
  Image picture{kWidth, kHeight, std::vector<Rgb>(kWidth * kHeight)};
  long mixed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int sx = wx + left + x * k, sy = wy + top + y * k;
      const Rgb dot = screen.at(sx, sy);
      picture.pixels[y * kWidth + x] = dot;
      bool same = true;
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx) same = same && screen.at(sx + dx, sy + dy) == dot;
      if (!same) ++mixed;
    }
  check(mixed == 0, "every dot is a " + str(k) + "x" + str(k) + " square of one colour (" + str(mixed) + " are not)");
  return picture;
}

// Where the reticle lands, read off the window's own picture: the cross-hairs on pixel
// row 200 and column 199 up to the viewport edges, nothing of the disc right of column
// 399, the labels in the label colour in their cells.
void checkReticlePlace(const Image& p, bool southern) {
  // The cross-hairs cross the disc, so their row and column hold the most dots of their colour.
  auto scaleDotsInRow = [&](int y) {
    int n = 0;
    for (int x = 0; x < 400; ++x) n += p.at(x, y) == kHairColour;
    return n;
  };
  auto scaleDotsInColumn = [&](int x) {
    int n = 0;
    for (int y = 0; y < 400; ++y) n += p.at(x, y) == kHairColour;
    return n;
  };
  int bestRow = 0, bestColumn = 0;
  for (int i = 0; i < 400; ++i) {
    if (scaleDotsInRow(i) > scaleDotsInRow(bestRow)) bestRow = i;
    if (scaleDotsInColumn(i) > scaleDotsInColumn(bestColumn)) bestColumn = i;
  }
  check(bestRow == 200 && bestColumn == 199,
        "cross-hairs on pixel row " + str(bestRow) + " (" + str(scaleDotsInRow(bestRow)) + " of 400 dots) and column " +
            str(bestColumn) + " (" + str(scaleDotsInColumn(bestColumn)) + " of 400 dots)");
  check(p.at(0, 200) == kHairColour && p.at(399, 200) == kHairColour && p.at(199, 0) == kHairColour &&
            p.at(199, 399) == kHairColour,
        "cross-hairs reach the four viewport edges");
  long beyond = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 400; x < kWidth; ++x) beyond += p.at(x, y) == kDiscColour;
  check(beyond == 0, "nothing of the disc right of column 399 (" + str(beyond) + " dots)");

  struct Label {
    const char* text;
    Cell north, south;
  };
  const Label labels[] = {{"0", {3, 26}, {4, 26}},     {"6", {13, 5}, {13, 44}},    {"12", {23, 24}, {22, 24}},
                          {"18", {13, 46}, {14, 7}},   {"1985", {12, 46}, {12, 10}}, {"2015", {12, 31}, {12, 1}}};
  std::string missing;
  for (const Label& label : labels) {
    const Cell c = southern ? label.south : label.north;
    const int length = static_cast<int>(std::char_traits<char>::length(label.text));
    for (int i = 0; i < length; ++i) {
      int dots = 0;
      for (int y = (c.row - 1) * kCellHeight; y < c.row * kCellHeight; ++y)
        for (int x = (c.column - 1 + i) * kCellWidth; x < (c.column + i) * kCellWidth; ++x) dots += p.at(x, y) == kLabelColour;
      if (dots == 0) missing += std::string(" \"") + label.text[i] + "\" at " + str(c.row) + "," + str(c.column + i);
    }
  }
  check(missing.empty(), std::string("every label cell has dots in the label colour") + missing);
}

bool labelCell(int x, int y, bool southern) {
  const Cell north[] = {{3, 26}, {13, 5}, {23, 24}, {23, 25}, {13, 46}, {13, 47}, {12, 46}, {12, 47}, {12, 48}, {12, 49},
                        {12, 31}, {12, 32}, {12, 33}, {12, 34}};
  const Cell south[] = {{4, 26}, {13, 44}, {22, 24}, {22, 25}, {14, 7}, {14, 8}, {12, 10}, {12, 11}, {12, 12}, {12, 13},
                        {12, 1}, {12, 2}, {12, 3}, {12, 4}};
  for (const Cell& c : southern ? south : north)
    if (inCell(x, y, c.row, c.column, c.column)) return true;
  return false;
}

int match(char** argv, int argc) {
  const auto screen = readPpm(argv[2]);
  const auto reference = readPpm(argv[7]);
  const std::string mode = argv[9];
  const bool southern = argc > 10 && std::string(argv[10]) == "south";
  if (!screen || !reference || reference->width != kWidth || reference->height != kHeight ||
      (mode != "graphic" && mode != "whole")) {
    std::fprintf(stderr, "xvfb-picture: cannot read %s or %s, or unknown mode %s\n", argv[2], argv[7], mode.c_str());
    return 2;
  }
  const auto picture = pictureInWindow(*screen, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  if (!picture) return 1;
  writePpm(*picture, argv[8]);

  Box leftOut;
  if (mode == "graphic") {
    checkReticlePlace(*picture, southern);
    // The marker moves by a small fraction of a dot a second: the window's marker has the
    // reference's shape, at most one dot away.
    Box inReference, inWindow;
    const auto referenceDots = markerDots(*reference, inReference);
    const auto windowDots = markerDots(*picture, inWindow);
    const int dx = inWindow.x0 - inReference.x0, dy = inWindow.y0 - inReference.y0;
    bool sameShape = !referenceDots.empty() && referenceDots.size() == windowDots.size();
    for (std::size_t i = 0; sameShape && i < referenceDots.size(); ++i)
      sameShape = windowDots[i] == std::pair{referenceDots[i].first + dx, referenceDots[i].second + dy};
    check(sameShape && std::abs(dx) <= 1 && std::abs(dy) <= 1,
          "star marker of " + str(static_cast<long>(windowDots.size())) + " dots around (" +
              str((inWindow.x0 + inWindow.x1) / 2) + "," + str((inWindow.y0 + inWindow.y1) / 2) +
              "), the reference's shape moved by (" + str(dx) + "," + str(dy) + ")");
    for (const Box& b : {inReference, inWindow})
      if (!b.empty()) leftOut.add(b.x0 - 1, b.y0 - 1), leftOut.add(b.x1 + 1, b.y1 + 1);
  }

  long compared = 0, differing = 0, reticle = 0, reticleDiff = 0, hairs = 0, hairsDiff = 0, labels = 0, labelsDiff = 0,
       panel = 0, panelDiff = 0;
  Box differences;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (mode == "graphic" && (leftOut.contains(x, y) || inCycleValues(x, y))) continue;
      const bool differs = !(picture->at(x, y) == reference->at(x, y));
      ++compared, differing += differs;
      if (differs) differences.add(x, y);
      if (x < 400) ++reticle, reticleDiff += differs;
      else ++panel, panelDiff += differs;
      if ((x == 199 || y == 200) && x < 400) ++hairs, hairsDiff += differs;
      if (labelCell(x, y, southern)) ++labels, labelsDiff += differs;
    }
  std::string where;
  if (!differences.empty())
    where = ", within (" + str(differences.x0) + "," + str(differences.y0) + ")-(" + str(differences.x1) + "," +
            str(differences.y1) + "), text rows " + str(differences.y0 / kCellHeight + 1) + "-" +
            str(differences.y1 / kCellHeight + 1) + ", columns " + str(differences.x0 / kCellWidth + 1) + "-" +
            str(differences.x1 / kCellWidth + 1);
  if (mode == "graphic") {
    std::printf("  compared %ld pixels (left out: marker box %dx%d, the cycle values' cells)\n", compared,
                leftOut.x1 - leftOut.x0 + 1, leftOut.y1 - leftOut.y0 + 1);
    check(reticleDiff == 0, "reticle area: " + str(reticle) + " pixels, " + str(reticleDiff) + " differ");
    check(hairsDiff == 0, "cross-hair row 200 and column 199: " + str(hairs) + " pixels, " + str(hairsDiff) + " differ");
    check(labelsDiff == 0, "label cells: " + str(labels) + " pixels, " + str(labelsDiff) + " differ");
    check(panelDiff == 0, "static panel: " + str(panel) + " pixels, " + str(panelDiff) + " differ");
  }
  check(differing == 0, "whole comparison: " + str(compared) + " pixels, " + str(differing) + " differ" + where);
  return failures == 0 ? 0 : 1;
}

int runs(char** argv) {
  const auto first = readPpm(argv[2]), second = readPpm(argv[3]);
  if (!first || !second || first->width != kWidth || second->width != kWidth || first->height != kHeight ||
      second->height != kHeight) {
    std::fprintf(stderr, "xvfb-picture: cannot read %s or %s\n", argv[2], argv[3]);
    return 2;
  }
  long values = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) values += inCycleValues(x, y) && !(first->at(x, y) == second->at(x, y));
  check(values > 0, "the cycle values moved on: " + str(values) + " pixels changed");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int night(char** argv) {
  const auto screen = readPpm(argv[2]);
  if (!screen) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  const int wx = std::atoi(argv[3]), wy = std::atoi(argv[4]), ww = std::atoi(argv[5]), wh = std::atoi(argv[6]);
  if (wx < 0 || wy < 0 || ww <= 0 || wh <= 0 || wx + ww > screen->width || wy + wh > screen->height) {
    std::fprintf(stderr, "the window is not on the screen\n");
    return 2;
  }
  int greenOrBlue = 0, brightest = 0;
  long lit = 0;
  for (int y = wy; y < wy + wh; ++y)
    for (int x = wx; x < wx + ww; ++x) {
      const Rgb c = screen->at(x, y);
      greenOrBlue = std::max({greenOrBlue, static_cast<int>(c.g), static_cast<int>(c.b)});
      brightest = std::max(brightest, static_cast<int>(c.r));
      lit += c.r > 0;
    }
  std::printf("night: largest green or blue %d, brightest red %d, %ld of %ld pixels lit\n", greenOrBlue, brightest, lit,
              static_cast<long>(ww) * wh);
  // The marker's yellow and anything as light take the full red; the disc stays dim.
  return greenOrBlue <= 12 && brightest == 255 && lit > static_cast<long>(ww) * wh / 4 ? 0 : 1;
}

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "night" && argc == 7) return night(argv);
  if (command == "match" && (argc == 10 || argc == 11)) return match(argv, argc);
  if (command == "runs" && argc == 4) return runs(argv);
  std::fprintf(stderr,
               "usage: xvfb-picture match SCREEN.ppm X Y W H REFERENCE.ppm OUT.ppm graphic|whole [north|south]\n"
               "       xvfb-picture night SCREEN.ppm X Y W H\n"
               "       xvfb-picture runs FIRST.ppm SECOND.ppm\n");
  return 2;
}
