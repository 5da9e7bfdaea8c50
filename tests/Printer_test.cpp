#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hardcopy/Hardcopy.h"
#include "hardcopy/PrintPreview.h"
#include "host/posix/PosixPrinter.h"
#include "fixtures/hardcopy/ScreenPicture.h"
#include "support/ScriptedPlatform.h"

namespace kov::test {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string name = (fs::temp_directory_path() / "kov-printer-XXXXXX").string();
    path = ::mkdtemp(name.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.insert(e.path().filename().string());
    return out;
  }
};

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One job, then the printer moved on every 10 ms until it has taken all of it; `waits`
// counts the calls that found the device not ready.
void sendJob(Printer& printer, const std::string& bytes, int* waits = nullptr) {
  printer.beginJob();
  sendPrinterBytes(printer, bytes);
  printer.endJob();
  while (!printer.moveOn()) {
    if (waits) ++*waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string hardcopyStream() {
  Console console;
  console.clearScreen();
  RecordingPrinter recorder;
  printScreen(console, recorder, 1, 0);
  return recorder.bytes;
}

// 2026-12-20 22:00:00 local time.
std::time_t fixedTime() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 20;
  t.tm_hour = 22;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(JobFilePrinter, EveryJobGetsANewNameAndAPicture) {
  TempDir dir;
  std::ofstream(dir.path / "kov-20261220-220000-2.png") << "someone else's";
  JobFilePrinter printer(dir.path.string(), fixedTime, pagePicturePng);
  const std::string stream = hardcopyStream();
  for (int i = 0; i < 3; ++i) sendJob(printer, stream);
  EXPECT_EQ(dir.names(), (std::set<std::string>{"kov-20261220-220000.prn", "kov-20261220-220000.png",
                                                 "kov-20261220-220000-1.prn", "kov-20261220-220000-1.png",
                                                 "kov-20261220-220000-2.png", "kov-20261220-220000-3.prn",
                                                 "kov-20261220-220000-3.png"}));
  EXPECT_EQ(printer.lastJobFile(), (dir.path / "kov-20261220-220000-3.prn").string());
  EXPECT_EQ(contents(dir.path / "kov-20261220-220000.prn"), stream);
  EXPECT_EQ(contents(dir.path / "kov-20261220-220000-2.png"), "someone else's");
  const std::string png = contents(dir.path / "kov-20261220-220000-1.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x90\0\0\x02\x80", 8));  // 400 x 640, as the paper shows it
  struct stat st;
  ASSERT_EQ(::stat((dir.path / "kov-20261220-220000.prn").c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(JobFilePrinter, AStreamThatPrintsNothingHasNoPicture) {
  TempDir dir;
  JobFilePrinter printer(dir.path.string(), fixedTime, pagePicturePng);
  sendJob(printer, "\r\n\x1b" "c1");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"kov-20261220-220000.prn"}));
}

TEST(JobFilePrinter, UnfinishedOrFailedJobLeavesNothing) {
  TempDir dir;
  {
    JobFilePrinter printer(dir.path.string(), fixedTime, pagePicturePng);
    printer.beginJob();
    sendPrinterBytes(printer, "\r\n\x1bH");
    EXPECT_EQ(dir.names().size(), 1u);  // the temporary file only
    EXPECT_TRUE(dir.names().begin()->ends_with(".part"));
  }
  EXPECT_TRUE(dir.names().empty());

  for (const char* where : {"/nonexistent-kov-dir", "/proc"}) {
    JobFilePrinter printer(where, fixedTime);
    try {
      printer.beginJob();
      ADD_FAILURE() << where;
    } catch (const PrinterError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
    }
  }
}

TEST(JobFilePrinter, AFullDiskNamesTheFileThePersonLooksFor) {
  TempDir dir;
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};  // the disk is full after 1000 bytes
    ::setrlimit(RLIMIT_FSIZE, &limit);
    JobFilePrinter printer(dir.path.string(), fixedTime);
    try {
      sendJob(printer, hardcopyStream());
    } catch (const PrinterError& e) {
      const std::string why = e.what();
      ::_exit(why.find("kov-20261220-220000.prn") != std::string::npos && why.find(".part") == std::string::npos ? 3 : 4);
    }
    ::_exit(5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_TRUE(dir.names().empty());
}

TEST(JobFilePrinter, TheProcessUmaskIsNeverTouched) {
  // Another thread reads the umask all the while; new files still get 0666 less it.
  const mode_t saved = ::umask(027);
  std::atomic<bool> done{false}, seenChanged{false};
  std::thread watcher([&] {
    while (!done) {
      std::ifstream status("/proc/self/status");
      std::string line;
      while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0 && line.find("0027") == std::string::npos) seenChanged = true;
    }
  });
  TempDir dir;
  for (int i = 0; i < 50; ++i) {
    JobFilePrinter printer(dir.path.string(), [i] { return fixedTime() + i; });
    sendJob(printer, "\r\n\x1b" "c1");
  }
  done = true;
  watcher.join();
  ::umask(saved);
  EXPECT_FALSE(seenChanged);
  struct stat st;
  ASSERT_EQ(::stat((dir.path / "kov-20261220-220000.prn").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(PathPrinter, ARegularFileIsOnlyEverAddedTo) {
  TempDir dir;
  const fs::path file = dir.path / "precious.txt";
  std::ofstream(file) << "precious contents\n";
  PathPrinter printer(file.string());
  const std::string stream = hardcopyStream();
  sendJob(printer, stream);
  EXPECT_EQ(printer.lastJobFile(), file.string());
  sendJob(printer, "second");
  EXPECT_EQ(contents(file), "precious contents\n" + stream + "second");

  // A job that cannot be written whole (here: the file may not grow past a limit) takes
  // back only what it added.
  const std::string before = contents(file);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(before.size() + 1000), static_cast<rlim_t>(before.size() + 1000)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    PathPrinter limited(file.string());
    try {
      sendJob(limited, stream);
    } catch (const PrinterError&) {
      ::_exit(limited.lastJobFile().empty() ? 3 : 4);
    }
    ::_exit(5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_EQ(contents(file), before);
}

// A FIFO as the printer: opened and written without blocking, waited for only so long.
TEST(PathPrinter, AFifoIsNeverWaitedForLongerThanThePatience) {
  TempDir dir;
  const fs::path fifo = dir.path / "lp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string stream = hardcopyStream();
  int waits = 0;
  auto attempt = [&](PathPrinter& printer) {
    auto job = std::async(std::launch::async, [&] {
      try {
        sendJob(printer, stream, &waits);
        return std::string();
      } catch (const PrinterError& e) {
        return std::string(e.what());
      }
    });
    if (job.wait_for(std::chrono::seconds(20)) != std::future_status::ready) std::abort();  // blocked for good
    return job.get();
  };
  PathPrinter printer(fifo.string(), std::chrono::milliseconds(200));

  // Nobody reads: not ready.
  EXPECT_EQ(attempt(printer), fifo.string() + ": not ready");
  EXPECT_GT(waits, 0);

  // A reader that never reads: the first page fits the pipe, the second does not.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(attempt(printer), "");
  EXPECT_TRUE(printer.lastJobFile().empty());  // a device, not a file to look for
  EXPECT_EQ(attempt(printer), fifo.string() + ": not ready");

  // A reader that reads gets every byte.
  std::string drained;
  char buf[65536];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) drained.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(drained.substr(0, stream.size()), stream);
  std::atomic<bool> stop = false;
  std::string received;
  std::thread drain([&] {
    while (!stop) {
      const ssize_t n = ::read(reader, buf, sizeof buf);
      if (n > 0) received.append(buf, static_cast<std::size_t>(n));
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  PathPrinter patient(fifo.string());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(attempt(patient), "");
  stop = true;
  drain.join();
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_EQ(received.size(), 3 * stream.size());
}

TEST(PathPrinter, DevicesAreOpenedAsTheyAre) {
  PathPrinter null("/dev/null");
  EXPECT_NO_THROW(sendJob(null, hardcopyStream()));
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  struct Case {
    const char* path;
    const char* reason;
  };
  for (const Case& k : {Case{"/dev/full", "No space left on device"}, Case{"/dev/kov-no-such-printer", "No such file"},
                        Case{"/nonexistent-kov-dir/x.prn", "No such file"}}) {
    PathPrinter printer(k.path);
    try {
      sendJob(printer, hardcopyStream());
      ADD_FAILURE() << k.path;
    } catch (const PrinterError& e) {
      EXPECT_NE(std::string(e.what()).find(k.path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(k.reason), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists("/dev/kov-no-such-printer"));
  }
}

TEST(MakePrinter, KovPrinterNamesTheSinkOtherwiseFilesInTheCurrentDirectory) {
  TempDir dir;
  MapEnvironment env;
  env.values["KOV_PRINTER"] = (dir.path / "named.prn").string();
  sendJob(*makePrinter(env), "abc");
  sendJob(*makePrinter(env), "def");
  EXPECT_EQ(contents(dir.path / "named.prn"), "abcdef");

  const fs::path before = fs::current_path();
  fs::current_path(dir.path);
  env.values.clear();
  sendJob(*makePrinter(env, pagePicturePng), hardcopyStream());
  fs::current_path(before);
  int streams = 0, pictures = 0;
  for (const std::string& name : dir.names()) {
    streams += name.starts_with("kov-") && name.ends_with(".prn");
    pictures += name.starts_with("kov-") && name.ends_with(".png");
  }
  EXPECT_EQ(streams, 1);
  EXPECT_EQ(pictures, 1);
}

}  // namespace
}  // namespace kov::test
