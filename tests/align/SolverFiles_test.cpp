// The files that the plate solver writes back, read as kov reads them: the solution's
// header (TAN with SIP) and the star list. What they hold comes from another program:
// numbers of any length, and sizes that do not match the bytes, are refused or set aside
// without overflowing anything. And the hot pixels set aside before a solve.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fitsio.h>
#include <gtest/gtest.h>

#include "host/solver/AstrometrySolver.h"
#include "host/solver/HotPixels.h"

namespace kov {
namespace {

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/kov-solver-files-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A header-only FITS file of the given cards (each "KEY = value"), padded as FITS pads.
std::string writeHeader(const Folder& folder, const std::string& name, const std::vector<std::string>& cards) {
  std::string h;
  for (const std::string& c : cards) {
    const std::size_t eq = c.find('=');
    std::string key = eq == std::string::npos ? c : c.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string card = key + std::string(8 - key.size(), ' ');
    if (eq != std::string::npos) card += "= " + c.substr(eq + 2);
    h += card.substr(0, 80) + std::string(80 - std::min<std::size_t>(card.size(), 80), ' ');
  }
  h += "END" + std::string(77, ' ');
  h += std::string((2880 - h.size() % 2880) % 2880, ' ');
  const std::string path = folder.file(name);
  std::ofstream(path, std::ios::binary) << h;
  return path;
}

const std::vector<std::string> kSolution = {
    "SIMPLE = T", "BITPIX = 8", "NAXIS = 0", "CTYPE1 = 'RA---TAN-SIP'", "CTYPE2 = 'DEC--TAN-SIP'",
    "CRPIX1 = 640.5", "CRPIX2 = 480.5", "CRVAL1 = 37.95", "CRVAL2 = 89.26", "CD1_1 = -5.5D-03",
    "CD1_2 = 1.0E-4", "CD2_1 = -1.0E-4", "CD2_2 = -5.5E-03", "A_ORDER = 2", "A_2_0 = 1.5E-7",
    "B_ORDER = 2", "B_0_2 = -2.5E-7", "IMAGEW = 1280", "IMAGEH = 960"};

std::vector<std::string> with(std::vector<std::string> cards, const std::string& key, const std::string& card) {
  for (std::string& c : cards)
    if (c.rfind(key + " ", 0) == 0) c = card;
  return cards;
}

TEST(SolverFiles, ReadsTheSolutionAndRefusesNumbersThatAreNone) {
  Folder folder;
  Wcs wcs;
  std::string why;
  ASSERT_TRUE(readWcsHeader(writeHeader(folder, "good.wcs", kSolution), wcs, why)) << why;
  EXPECT_DOUBLE_EQ(wcs.crval[1], 89.26);
  EXPECT_DOUBLE_EQ(wcs.cd[0][0], -5.5e-3);  // FITS's D exponent
  EXPECT_EQ(wcs.sipOrderA, 2);
  EXPECT_DOUBLE_EQ(wcs.sipA[2][0], 1.5e-7);
  EXPECT_DOUBLE_EQ(wcs.sipB[0][2], -2.5e-7);
  EXPECT_EQ(wcs.width, 1280);

  const std::string sixty(60, '9');
  // Set aside: the size, a distortion order beyond reason.
  ASSERT_TRUE(readWcsHeader(writeHeader(folder, "long.wcs", with(kSolution, "IMAGEW", "IMAGEW = " + sixty)), wcs, why));
  EXPECT_EQ(wcs.width, 0);
  ASSERT_TRUE(readWcsHeader(writeHeader(folder, "order.wcs", with(kSolution, "A_ORDER", "A_ORDER = " + sixty)), wcs, why));
  EXPECT_EQ(wcs.sipOrderA, 0);
  // Refused: no solution without finite numbers and a matrix that can be turned back.
  const std::vector<std::vector<std::string>> bad = {
      {"CD1_1 = " + sixty + "E999"}, {"CRVAL1 = NaN"}, {"CRVAL2 = 95"}, {"CTYPE1 = 'RA---SIN'"},
      {"CD1_1 = 1.0E-4", "CD1_2 = 1.0E-4", "CD2_1 = 1.0E-4", "CD2_2 = 1.0E-4"}};  // no inverse
  for (const std::vector<std::string>& changes : bad) {
    std::vector<std::string> cards = kSolution;
    for (const std::string& c : changes) cards = with(cards, c.substr(0, c.find(' ')), c);
    EXPECT_FALSE(readWcsHeader(writeHeader(folder, "bad.wcs", cards), wcs, why)) << changes.front();
  }
  EXPECT_FALSE(readWcsHeader(folder.file("missing.wcs"), wcs, why));
}

TEST(SolverFiles, StarListOfMoreRowsThanItsBytesIsRefused) {
  Folder folder;
  const std::string path = folder.file("stars.axy");
  fitsfile* file = nullptr;
  int status = 0;
  const char* names[] = {"X", "Y"};
  const char* forms[] = {"D", "D"};
  fits_create_file(&file, path.c_str(), &status);
  fits_create_tbl(file, BINARY_TBL, 0, 2, const_cast<char**>(names), const_cast<char**>(forms), nullptr, "SOURCES", &status);
  double xs[3] = {10.5, 20.25, 30}, ys[3] = {1, 2, 3};
  fits_write_col(file, TDOUBLE, 1, 1, 1, 3, xs, &status);
  fits_write_col(file, TDOUBLE, 2, 1, 1, 3, ys, &status);
  fits_close_file(file, &status);
  ASSERT_EQ(status, 0);
  std::vector<double> x, y;
  std::string why;
  ASSERT_TRUE(readStarList(path, x, y, why)) << why;
  EXPECT_EQ(x, (std::vector<double>{10.5, 20.25, 30}));
  EXPECT_EQ(y[2], 3);
  // The table's row count made 10^15: the file cannot hold them.
  std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(patch), {});
  const std::size_t at = bytes.find("NAXIS2  =", 2880);
  ASSERT_NE(at, std::string::npos);
  patch.seekp(static_cast<std::streamoff>(at + 10));
  patch << "    1000000000000000";
  patch.close();
  EXPECT_FALSE(readStarList(path, x, y, why));
  EXPECT_TRUE(x.empty());
  // A column count past the standard's 999 (here one that overflows the room the library
  // would set aside for the columns): refused before the library reads the table.
  const std::size_t fields = bytes.find("TFIELDS =", 2880);
  ASSERT_NE(fields, std::string::npos);
  std::fstream again(path, std::ios::in | std::ios::out | std::ios::binary);
  again.seekp(static_cast<std::streamoff>(fields + 10));
  again << "9223372036854775807";
  again.close();
  EXPECT_FALSE(readStarList(path, x, y, why));
  EXPECT_NE(why.find("more than 999 columns"), std::string::npos) << why;
}

TEST(SolverFiles, TheDistortionOrderFollowsTheMatchedStars) {
  struct Case {
    int stars, highest, order;
  };
  for (const Case& c : {Case{300, 3, 3}, Case{100, 3, 3}, Case{99, 3, 2}, Case{60, 3, 2}, Case{59, 3, 1},
                        Case{5, 3, 1}, Case{1000, 2, 2}, Case{0, 0, 1}})
    EXPECT_EQ(sipOrderFor(c.stars, c.highest), c.order) << c.stars << " stars, at most " << c.highest;
}

// A star's peak stays; pixels that stand alone, one or two side by side, go.
TEST(HotPixels, TakesThePixelsThatStandAloneAndLeavesTheStars) {
  FrameImage frame;
  frame.width = 64;
  frame.height = 48;
  frame.pixels.resize(64 * 48);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = 800 + static_cast<float>((i * 7919) % 13) - 6;
  auto at = [&](int x, int y) -> float& { return frame.pixels[static_cast<std::size_t>(y) * 64 + x]; };
  // A star of 1.1 pixels' sigma at (20.3, 30.6).
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      at(x, y) += 9000 * std::exp(-((x - 20.3) * (x - 20.3) + (y - 30.6) * (y - 30.6)) / (2 * 1.1 * 1.1));
  const float peak = at(20, 31);
  at(5, 5) = 65535;
  at(40, 10) = 3000;
  at(50, 40) = at(51, 40) = 65535;  // a pair
  at(0, 47) = 65535;                // in a corner
  EXPECT_EQ(removeHotPixels(frame), 5);
  EXPECT_EQ(at(20, 31), peak);
  for (const auto& [x, y] : {std::pair{5, 5}, {40, 10}, {50, 40}, {51, 40}, {0, 47}}) EXPECT_LT(at(x, y), 820) << x << "," << y;
}

}  // namespace
}  // namespace kov
