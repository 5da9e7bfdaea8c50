#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/ShiftJis.h"
#include "hardcopy/Hardcopy.h"
#include "hardcopy/PrintPreview.h"
#include "fixtures/hardcopy/ScreenPicture.h"

namespace kov::test {
namespace {

using namespace std::string_literals;

struct PreviewFixture : ::testing::Test {
  Console console;
  RecordingPrinter printer;
  void SetUp() override {
    console.clearScreen();
    console.setCursor(2, 3);
    console.writeText(shiftJisBytes("北極星 Polaris ﾎﾟﾗﾘｽ"));
    console.setTextColour(7 + 8);
    console.setCursor(25, 75);
    console.writeText(shiftJisBytes("逆rev"));
    console.gfxCircle(320, 200, 120, 13);
    console.gfxLine(0, 0, 639, 399, 1);
    console.gfxLine(0, 399, 639, 0, 2);  // not in plane 0: never printed
  }
};

// Turned upright, the page is the screen's plane 0: a dot for each dot at full size, at
// half size one dot for each pair of columns (set when either of the two is).
TEST_F(PreviewFixture, UprightPageIsTheScreenWithPlaneZeroAtFullAndHalfSize) {
  for (const int half : {0, 1}) {
    SCOPED_TRACE(half ? "half size" : "full size");
    RecordingPrinter paper;
    printScreen(console, paper, 1, half);
    const PrintedPage page = decodePrinterStream(paper.bytes);
    EXPECT_TRUE(page.problems.empty());
    EXPECT_EQ(page.width, 400);
    EXPECT_EQ(page.height, 640 >> half);
    const PrintedPage upright = turnUpright(page);
    ASSERT_EQ(upright.width, 640 >> half);
    ASSERT_EQ(upright.height, 400);
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < upright.width; ++x) {
        const bool expected = half ? expectedDot(console, 2 * x, y, 1) || expectedDot(console, 2 * x + 1, y, 1)
                                   : expectedDot(console, x, y, 1);
        if (upright.dot(x, y) != expected && ++wrong < 5) ADD_FAILURE() << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PrintPreview, PaperShowsTheScreenAQuarterTurned) {
  // The right-hand column is the first line at the top of the paper; the screen's top
  // runs along the left of the paper.
  struct Case {
    int screenX, screenY, paperX, paperY;
  };
  for (const Case& k : {Case{639, 0, 0, 0}, Case{0, 0, 0, 639}, Case{7, 5, 5, 632}, Case{8, 5, 5, 631},
                        Case{300, 399, 399, 339}}) {
    Console console;
    console.clearScreen();
    console.gfxLine(static_cast<float>(k.screenX), static_cast<float>(k.screenY), static_cast<float>(k.screenX),
                    static_cast<float>(k.screenY), 1);
    RecordingPrinter printer;
    printScreen(console, printer, 1, 0);
    const PrintedPage page = decodePrinterStream(printer.bytes);
    int inked = 0;
    for (std::uint8_t d : page.dots) inked += d;
    EXPECT_EQ(inked, 1);
    EXPECT_TRUE(page.dot(k.paperX, k.paperY)) << k.screenX << "," << k.screenY;
  }
}

TEST(PrintPreview, BadInputReportsWhereAndDrawsWhatItCan) {
  struct Case {
    std::string stream;
    int width, height;
    std::string problem;  // the start of the first problem
  };
  const Case cases[] = {
      {"", 0, 0, ""},
      {"\r\n\x1bH\x1bT12\x1b" "D\x1bS0003\x01\x02\x03\r\n\x1b" "c1"s, 3, 8, ""},
      {"\x1bS00"s, 0, 0, "byte 0: ESC S without a four-digit count"},
      {"\r\n\x1bS12x4\x01"s, 0, 0, "byte 2: ESC S without a four-digit count"},
      {"\x1bS0010\xff\xff\xff"s, 3, 8, "byte 0: bit image of 10 bytes ends after 3"},
      {"hello\x1bS0001\x01"s, 1, 8, "byte 0: 5 bytes outside any command"},
      {"\x1bS0001\x01\x1bZ\x1bS0001\x01"s, 2, 8, "byte 7: unknown command ESC 0x5A"},
      {"\x1bT1\x1bS0001\x01"s, 1, 8, "byte 0: ESC T without a two-digit line pitch"},
      {"\x1bS0001\x01\x1b"s, 1, 8, "byte 7: ESC at the end of the stream"},
      {"\x1bS0001\x01\r\n\n\x1bS0001\x01"s, 1, 24, ""},
      {"\x1bT06\x1bM\x1bS0001\x0f\r\n\x1bS0001\x0f"s, 1, 8, ""},
  };
  for (const Case& k : cases) {
    const PrintedPage page = decodePrinterStream(k.stream);
    EXPECT_EQ(page.width, k.width) << k.problem;
    EXPECT_EQ(page.height, k.height) << k.problem;
    EXPECT_EQ(page.dots.size(), static_cast<std::size_t>(k.width * k.height));
    if (k.problem.empty()) {
      EXPECT_TRUE(page.problems.empty()) << page.problems.front();
    } else {
      ASSERT_FALSE(page.problems.empty()) << k.problem;
      EXPECT_EQ(page.problems.front().rfind(k.problem, 0), 0u) << page.problems.front();
    }
  }
  // The four-dot lines of half size stack without gaps.
  const PrintedPage half = decodePrinterStream("\x1bT06\x1bM\x1bS0001\x0f\r\n\x1bS0001\x0f"s);
  for (int y = 0; y < 8; ++y) EXPECT_TRUE(half.dot(0, y)) << y;
}

TEST(PrintPreview, AppendedHardcopiesArePagesOfTheirOwn) {
  Console console;
  console.clearScreen();
  console.setCursor(1, 1);
  console.writeText("A");
  RecordingPrinter first;
  printScreen(console, first, 1, 0);
  console.writeText("B");
  RecordingPrinter second;
  printScreen(console, second, 1, 0);
  // The bytes of ESC c1 inside a bit image do not end a page.
  const std::string inImage = "\x1bS0003\x1b" "c1\r\n\x1b" "c1";
  const std::vector<PrintedPage> pages = decodePrinterPages(first.bytes + second.bytes + inImage + "\x1bS0002\x01");
  ASSERT_EQ(pages.size(), 4u);
  const PrintedPage a = decodePrinterStream(first.bytes), b = decodePrinterStream(second.bytes);
  EXPECT_EQ(pages[0].dots, a.dots);
  EXPECT_EQ(pages[1].dots, b.dots);
  EXPECT_NE(a.dots, b.dots);
  EXPECT_EQ(pages[2].width, 3);
  EXPECT_TRUE(pages[2].problems.empty());
  ASSERT_EQ(pages[3].problems.size(), 1u);  // cut short; its offset counts from the start of the stream
  EXPECT_EQ(pages[3].problems[0].rfind("byte " + std::to_string(2 * first.bytes.size() + inImage.size()) + ":", 0), 0u)
      << pages[3].problems[0];
  EXPECT_TRUE(decodePrinterPages("\r\n\x1b" "c1\r\n").empty());
}

TEST(PrintPreview, GarbageNeverTakesMoreThanItsShare) {
  std::mt19937 random(42);
  for (int run = 0; run < 200; ++run) {
    std::string s(1 + random() % 3000, '\0');
    for (char& c : s) {
      const unsigned r = random() % 8;
      c = r == 0 ? '\x1b' : r == 1 ? 'S' : r == 2 ? '9' : r == 3 ? '\n' : static_cast<char>(random());
    }
    const PrintedPage page = decodePrinterStream(s);
    EXPECT_EQ(page.dots.size(), static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height));
    EXPECT_LE(page.problems.size(), 20u);
  }
  // Long lines without CR and a long way down the paper are cut.
  std::string wide;
  for (int i = 0; i < 3; ++i) wide += "\x1bS9999"s + std::string(9999, '\x01');
  wide += std::string(3'000'000, '\n') + "\x1bS0001\x01"s;
  const PrintedPage page = decodePrinterStream(wide);
  EXPECT_LE(static_cast<long long>(page.width) * page.height, 16LL * 1024 * 1024);
  ASSERT_FALSE(page.problems.empty());
  EXPECT_NE(page.problems.back().find("cut"), std::string::npos);
}

#ifdef KOV_BINARY_DIR
TEST(PrintPreviewTool, WritesThePageAndReportsBadInput) {
  const std::filesystem::path tool = std::filesystem::path(KOV_BINARY_DIR) / "tools/printpreview/kov-printpreview";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kov-printpreview is not built";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kov-preview-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Console console;
  console.clearScreen();
  RecordingPrinter printer;
  printScreen(console, printer, 1, 0);
  std::ofstream(dir / "in.prn", std::ios::binary) << printer.bytes;
  std::ofstream(dir / "bad.prn", std::ios::binary) << "\x1bS0400\x01\x02"s;

  const auto run = [&](const std::string& args) {
    const int status = std::system((tool.string() + " " + args + " 2>" + (dir / "err.txt").string()).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto pngSize = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string head(24, '\0');
    in.read(head.data(), 24);
    const auto be = [&](int at) {
      return (static_cast<std::uint8_t>(head[at]) << 24) | (static_cast<std::uint8_t>(head[at + 1]) << 16) |
             (static_cast<std::uint8_t>(head[at + 2]) << 8) | static_cast<std::uint8_t>(head[at + 3]);
    };
    return std::make_pair(be(16), be(20));
  };
  EXPECT_EQ(run((dir / "in.prn").string() + " " + (dir / "page.png").string()), 0);
  EXPECT_EQ(pngSize(dir / "page.png"), std::make_pair(400, 640));
  EXPECT_EQ(run("--upright - " + (dir / "up.png").string() + " < " + (dir / "in.prn").string()), 0);
  EXPECT_EQ(pngSize(dir / "up.png"), std::make_pair(640, 400));
  EXPECT_EQ(run((dir / "bad.prn").string() + " " + (dir / "bad.png").string()), 1);
  std::ifstream err(dir / "err.txt");
  std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("byte 0: bit image of 400 bytes ends after 2"), std::string::npos) << message;
  EXPECT_EQ(pngSize(dir / "bad.png"), std::make_pair(2, 8));
  EXPECT_EQ(run("only-one-argument"), 2);

  // A file that hardcopies were appended to: one picture per page, or the page asked for.
  std::ofstream(dir / "three.prn", std::ios::binary) << "\r\n" + printer.bytes + printer.bytes + printer.bytes;
  EXPECT_EQ(run((dir / "three.prn").string() + " " + (dir / "p.png").string()), 0);
  for (const char* name : {"p-1.png", "p-2.png", "p-3.png"}) EXPECT_EQ(pngSize(dir / name), std::make_pair(400, 640));
  EXPECT_FALSE(std::filesystem::exists(dir / "p.png"));
  EXPECT_EQ(run("--page 2 " + (dir / "three.prn").string() + " " + (dir / "second.png").string()), 0);
  EXPECT_EQ(pngSize(dir / "second.png"), std::make_pair(400, 640));
  EXPECT_EQ(run("--page=4 " + (dir / "three.prn").string() + " " + (dir / "x.png").string()), 2);
  EXPECT_EQ(run((dir / "three.prn").string() + " -"), 2);  // several pages, one output
  EXPECT_EQ(run("--page 0 " + (dir / "three.prn").string() + " " + (dir / "x.png").string()), 2);
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace kov::test
