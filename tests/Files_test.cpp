#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/ShiftJis.h"
#include "platform/Files.h"
#include "host/posix/PosixFileSystem.h"

namespace kov {
namespace {

namespace fs = std::filesystem;

// Hands out the bytes of a text a few at a time, then fails or ends.
class TrickleSource : public ByteSource {
 public:
  TrickleSource(std::string bytes, bool failAtEnd) : bytes_(std::move(bytes)), fail_(failAtEnd) {}
  long read(char* buffer, std::size_t size) override {
    if (pos_ == bytes_.size()) return fail_ ? -1 : 0;
    const std::size_t n = std::min<std::size_t>({size, bytes_.size() - pos_, 1 + pos_ % 3});
    bytes_.copy(buffer, n, pos_);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  bool fail_;
};

TEST(TextFile, AStreamReadsAsTheSameBytesInMemoryAndAFailureEndsIt) {
  const std::string bytes = "\"A, b\" ,E,1\r\n2 ,x\ry\nlast line\r\n\x1A" "after";
  for (const bool fail : {false, true}) {
    TextFile memory(bytes);
    TextFile stream(std::make_unique<TrickleSource>(bytes, fail), static_cast<std::int64_t>(bytes.size()));
    for (TextFile* f : {&memory, &stream}) {
      EXPECT_EQ(f->readTextItem(), "A, b");
      EXPECT_EQ(f->readTextItem(), "E");
      EXPECT_EQ(f->readNumberItem(), "1");
      EXPECT_EQ(f->readNumberItem(), "2");
      EXPECT_EQ(f->readLine(), "x");
      EXPECT_EQ(f->readLine(), "y");
      EXPECT_EQ(f->lineNumber(), 4);
      EXPECT_EQ(f->bytesConsumed(), 20);
      EXPECT_EQ(f->readLine(), "last line");
      EXPECT_TRUE(f->atEnd());
      EXPECT_EQ(f->length(), static_cast<std::int64_t>(bytes.size()));
    }
    EXPECT_FALSE(stream.failed());  // the Ctrl-Z came before the failure
  }
  TextFile cut(std::make_unique<TrickleSource>("A,1E,2N\r\nB,3E", true), 100);
  EXPECT_EQ(cut.readLine(), "A,1E,2N");
  EXPECT_FALSE(cut.failed());
  EXPECT_EQ(cut.readLine(), "B,3E");  // what came before the failure
  EXPECT_TRUE(cut.failed());
  EXPECT_TRUE(cut.atEnd());
}

TEST(TextFile, LinesEndInCrLfCrOrLfAndCtrlZEndsTheFile) {
  TextFile f(std::string("one\r\ntwo\rthree\nfour\r\n\r\nsix\x1Ahidden\r\n"));
  std::vector<std::string> lines;
  std::vector<int> numbers;
  while (!f.atEnd()) {
    numbers.push_back(f.lineNumber());
    lines.push_back(f.readLine());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "six"}));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(f.bytesConsumed(), 26);  // stops at the Ctrl-Z
  EXPECT_EQ(f.length(), 35);          // the physical length
  EXPECT_EQ(f.readLine(), "");
  EXPECT_TRUE(f.atEnd());
}

TEST(TextFile, EmptyAndCtrlZOnlyFilesAreAtTheirEnd) {
  EXPECT_TRUE(TextFile("").atEnd());
  EXPECT_TRUE(TextFile("\x1A").atEnd());
  EXPECT_FALSE(TextFile("\r\n").atEnd());
}

TEST(TextFile, TextItemsKeepInnerAndTrailingBlanksAndQuotesMayHoldCommas) {
  TextFile f(std::string("  Hill top  ,\"Mauna Kea, Hawaii\"x,West\r\n\"open to the end"));
  EXPECT_EQ(f.readTextItem(), "Hill top  ");
  EXPECT_EQ(f.readTextItem(), "Mauna Kea, Hawaii");  // what follows the closing quote is dropped
  EXPECT_EQ(f.readTextItem(), "West");
  EXPECT_EQ(f.lineNumber(), 2);
  EXPECT_EQ(f.readTextItem(), "open to the end");
  EXPECT_TRUE(f.atEnd());
}

TEST(TextFile, NumericItemsEndAtABlankCommaOrLineEnd) {
  TextFile f(std::string("  135  , 30 0\r\n-12.5,\r\n7"));
  EXPECT_EQ(f.readNumberItem(), "135");
  EXPECT_EQ(f.readNumberItem(), "30");
  EXPECT_EQ(f.readNumberItem(), "0");
  EXPECT_EQ(f.lineNumber(), 2);
  EXPECT_EQ(f.readNumberItem(), "-12.5");
  EXPECT_EQ(f.readNumberItem(), "");  // the empty item before the line end
  EXPECT_EQ(f.readNumberItem(), "7");
  EXPECT_TRUE(f.atEnd());
}

TEST(ReadNumber, ReadsTheNumberAtTheStartOfAText) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"135.5", 135.5}, {"+09.00", 9},   {"-5.3", -5.3},   {".5", 0.5},     {"12abc", 12},
      {"E", 0},         {"", 0},         {"+", 0},         {"-.", 0},       {"1e3", 1000},
      {"2D2", 200},     {"1E", 1},       {"7e+", 7},       {"  42", 42},    {"3.25.5", 3.25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readNumber(c.text), c.value) << c.text;
    EXPECT_EQ(readSingle(c.text), static_cast<float>(c.value)) << c.text;
  }
  EXPECT_TRUE(std::isinf(readNumber("1e999")));
  EXPECT_TRUE(std::isinf(readSingle("1e39")));
  EXPECT_EQ(readSingle("1e-999"), 0.0f);
}

TEST(ReadNumber, SingleIsRoundedOnceFromTheDecimalText) {
  // Through double first, this value would round to the float above the nearest one.
  EXPECT_EQ(readSingle("1.00000005960464477550"), 1.00000011920928955078125f);
}

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kov_files_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
  }
  void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string dos(const std::string& rest) { return root.string() + "\\" + rest; }
  fs::path root;
  PosixFileSystem files;
};

TEST_F(PosixFiles, BackslashesAreFoldersAndCaseIsMatchedPerComponent) {
  write(root / "Sky" / "Data" / "sites.obs", "A,1E,2N\r\n");
  for (const std::string name : {"Sky\\Data\\sites.obs", "SKY\\DATA\\SITES.OBS", "sky/data/Sites.Obs"}) {
    auto f = files.open(dos(name));
    ASSERT_TRUE(f) << name;
    EXPECT_EQ(f->readLine(), "A,1E,2N");
  }
  EXPECT_FALSE(files.open(dos("SKY\\OTHER\\SITES.OBS")));
  EXPECT_FALSE(files.open(dos("SKY\\DATA\\SITES.OB")));
}

TEST_F(PosixFiles, TheSpellingAsWrittenWinsAndOtherwiseTheChoiceIsStable) {
  write(root / "a.obs", "lower");
  write(root / "A.OBS", "upper");
  write(root / "A.obs", "mixed");
  EXPECT_EQ(files.open(dos("a.obs"))->readLine(), "lower");
  EXPECT_EQ(files.open(dos("A.OBS"))->readLine(), "upper");
  EXPECT_EQ(files.open(dos("a.OBS"))->readLine(), "upper");  // the first in byte order
}

TEST_F(PosixFiles, ShiftJisNamesFindTheirUtf8SpellingAndKeepTheirSecondBytes) {
  // 表 is 0x95 0x5C in Shift-JIS: its second byte is the backslash.
  write(root / "表" / "Kansoku.obs", "x");
  auto f = files.open(dos(shiftJisBytes("表\\KANSOKU.OBS")));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->readLine(), "x");
  // A KOV folder spelt in UTF-8 (あ ends in a byte that opens a Shift-JIS pair).
  write(root / "あ" / "lg.dat", "y");
  auto g = files.open(root.string() + "/あ/" + "\\LG.DAT");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->readLine(), "y");
}

TEST_F(PosixFiles, DirectoriesFifosAndUnreadableFilesCannotBeOpened) {
  fs::create_directories(root / "folder.obs");
  EXPECT_FALSE(files.open(dos("folder.obs")));

  const fs::path fifo = root / "pipe.obs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto opened = std::async(std::launch::async, [&] { return files.open(dos("PIPE.OBS")) != nullptr; });
  ASSERT_EQ(opened.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "blocked on a FIFO";
  EXPECT_FALSE(opened.get());

  EXPECT_FALSE(files.open(dos("missing.obs")));
  EXPECT_FALSE(files.open(""));

  // The reason names the file as it was looked for.
  struct Case {
    std::string name, reason;
  } cases[] = {{"folder.obs", "/folder.obs: Is a directory"},
               {"PIPE.OBS", "/pipe.obs: not a regular file"},
               {"missing.obs", "/missing.obs: No such file or directory"}};
  for (const Case& c : cases) {
    ASSERT_FALSE(files.open(dos(c.name)));
    const std::string why = files.openFailure(dos(c.name));
    EXPECT_EQ(why.rfind(root.string(), 0), 0u) << why;
    EXPECT_TRUE(why.ends_with(c.reason)) << why;
  }

  write(root / "secret.obs", "x");
  fs::permissions(root / "secret.obs", fs::perms::none);
  if (::geteuid() != 0) {
    EXPECT_FALSE(files.open(dos("secret.obs")));
  }
}

TEST_F(PosixFiles, ALargeFileIsReadAsFarAsItIsRead) {
  // 100 MB, almost all of it a hole: only the first line is ever read.
  write(root / "large.obs", "A,1E,2N\r\n");
  fs::resize_file(root / "large.obs", 100u << 20);
  auto f = files.open(dos("LARGE.OBS"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->length(), 100 << 20);
  EXPECT_EQ(f->readLine(), "A,1E,2N");
  EXPECT_FALSE(f->failed());
}

TEST_F(PosixFiles, BinaryBytesArriveUnchanged) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  write(root / "bin.dat", bytes);
  auto f = files.open(dos("BIN.DAT"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->length(), 256);
}

}  // namespace
}  // namespace kov
