// The built kov in a pseudo-terminal, as a user starts it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr const char* kEnter = "\x1b[?1049h";
constexpr const char* kLeave = "\x1b[?1049l";

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

class KovInPty {
 public:
  // withControllingTerminal: the pty is the child's terminal, so closing it sends SIGHUP.
  explicit KovInPty(std::vector<std::string> args = {}, bool withControllingTerminal = true,
                    std::vector<std::string> extraEnv = {}) {
    char dir[] = "/tmp/kov-pty-XXXXXX";
    dir_ = mkdtemp(dir);
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 100;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    tcgetattr(slave_, &before_);
    const std::string program = std::string(KOV_BINARY_DIR) + "/kov";
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      if (withControllingTerminal) ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      if (slave_ > 2) close(slave_);
      close(master_);
      if (chdir(dir_.c_str()) != 0) _exit(126);
      const rlimit noCore{0, 0};  // the crash test leaves no core file behind
      setrlimit(RLIMIT_CORE, &noCore);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>("kov"));
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      const std::string kov = "KOV=" + dir_ + "/";
      std::vector<std::string> env = {"KOV_SCREEN=terminal", "TERM=xterm-256color", kov, "PATH=/usr/bin:/bin"};
      // A variable given again replaces the one above.
      for (const std::string& e : extraEnv) {
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& old) { return old.rfind(name, 0) == 0; });
        env.push_back(e);
      }
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~KovInPty() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (!dir_.empty()) rmdir(dir_.c_str());
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  termios termiosBefore() const { return before_; }
  termios termiosNow() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  void resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  std::size_t outputSize() const { return output_.size(); }
  // What the terminal answers to the device attributes and cell size questions (before the first read).
  void answerProbe(std::string deviceAttributes, std::string cellSize) {
    deviceAttributes_ = std::move(deviceAttributes);
    cellSize_ = std::move(cellSize);
  }
  void send(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
  void closeTerminal() {
    close(master_);
    close(slave_);
    master_ = slave_ = -1;
  }

  // Reads until the output holds the text (true) or the time runs out (false).
  bool readUntil(const std::string& text, double timeoutSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      pump(20);
    }
    return true;
  }
  // Reads until what came after `mark` satisfies `done` (true) or the time runs out (false).
  bool readUntilAfter(std::size_t mark, const std::function<bool(std::string_view)>& done, double timeoutSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!done(std::string_view(output_).substr(std::min(mark, output_.size())))) {
      if (std::chrono::steady_clock::now() >= end) return false;
      pump(20);
    }
    return true;
  }
  // Reads for a while (the child must never block on a full terminal).
  void readFor(double s) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (std::chrono::steady_clock::now() < end) pump(20);
  }
  // Reads until the terminal has had nothing more for a while: after the child's end its last
  // bytes may still be on their way through the terminal.
  void drain() {
    while (pump(200)) {
    }
  }
  // Waits for the child's end: its wait status, or -1 after the timeout.
  int waitExit(double timeoutSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      const pid_t r = wait4(pid_, &status, WNOHANG, &usage_);
      if (r == pid_) {
        exited_ = true;
        drain();
        return status;
      }
      pump(20);
    }
    return -1;
  }
  double cpuSeconds() const { return seconds(usage_.ru_utime) + seconds(usage_.ru_stime); }
  // What came after the program left the alternate screen.
  std::string afterLeaving() const {
    const std::size_t at = output_.rfind(kLeave);
    return at == std::string::npos ? std::string() : output_.substr(at + std::string(kLeave).size());
  }

 private:
  // Reads what the terminal has within `ms` milliseconds; false when it had nothing.
  bool pump(int ms) {
    if (master_ < 0) {
      if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
      return false;
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) {
      if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
      return false;
    }
    output_.append(buf, static_cast<std::size_t>(n));
    // Answer the question for the cursor position as a terminal with narrow box pieces.
    if (!answered_ && output_.find("\x1b[6n") != std::string::npos) {
      answered_ = true;
      send("\x1b[1;2R");
    }
    if (!answeredProbe_ && !deviceAttributes_.empty() && output_.find("\x1b[c") != std::string::npos) {
      answeredProbe_ = true;
      send(cellSize_ + deviceAttributes_);
    }
    return true;
  }
  std::string deviceAttributes_, cellSize_;
  bool answeredProbe_ = false;

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false, answered_ = false;
  std::string dir_;
  std::string output_;
  termios before_{};
  rusage usage_{};
};

void expectCookedAgain(const KovInPty& kov) {
  const termios before = kov.termiosBefore(), now = kov.termiosNow();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(now.c_iflag, before.c_iflag);
}

// A key that ends the program: the terminal is given back (cooked, the cursor shown) with
// the closing banner on the normal screen, status 0. The title's key still counts.
struct EndingKey {
  const char* name;
  const char* shownFirst;  // what the screen shows before the key is sent
  double settle;           // seconds of running before the key
  const char* key;
};

class EndingKeys : public testing::TestWithParam<EndingKey> {};

TEST_P(EndingKeys, LeaveTheClosingBannerOnTheNormalScreen) {
  const EndingKey& e = GetParam();
  KovInPty kov;
  ASSERT_TRUE(kov.started());
  ASSERT_TRUE(kov.readUntil(e.shownFirst, 10)) << kov.output();
  kov.readFor(e.settle);
  const termios raw = kov.termiosNow();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  kov.send(e.key);
  const int status = kov.waitExit(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(kov.afterLeaving().find(" KOV.EXE  ver. 1.41"), std::string::npos) << kov.afterLeaving();
  EXPECT_NE(kov.output().find("\x1b[?25h"), std::string::npos);
  expectCookedAgain(kov);
  // Paced at the display refresh: a second of running costs a small part of a second.
  EXPECT_LT(kov.cpuSeconds(), 0.6);
}

INSTANTIATE_TEST_SUITE_P(TerminalPty, EndingKeys,
                         testing::Values(EndingKey{"Q", "\x1b[?25l", 1.0, "q"},
                                         EndingKey{"Esc", "\x1b[?25l", 0.3, "\x1b"},
                                         EndingKey{"EscOnTheTitle", "\u30B3", 0, "\x1b"}),  // the title's first letter
                         [](const testing::TestParamInfo<EndingKey>& info) { return std::string(info.param.name); });

struct EndingSignal {
  const char* name;
  int signal;        // sent to the program, or 0
  const char* keys;  // typed instead
  int status;
};

class EndingSignals : public testing::TestWithParam<EndingSignal> {};

TEST_P(EndingSignals, GiveTheTerminalBackAndEndWithoutBanner) {
  const EndingSignal& e = GetParam();
  KovInPty kov;
  ASSERT_TRUE(kov.readUntil(kEnter, 10)) << kov.output();
  kov.readFor(0.5);
  if (e.signal != 0)
    kill(kov.pid(), e.signal);
  else
    kov.send(e.keys);
  const int status = kov.waitExit(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), e.status);
  EXPECT_NE(kov.output().find(kLeave), std::string::npos);
  EXPECT_EQ(kov.afterLeaving().find("KOV.EXE"), std::string::npos);
  expectCookedAgain(kov);
}

INSTANTIATE_TEST_SUITE_P(TerminalPty, EndingSignals,
                         testing::Values(EndingSignal{"Sigterm", SIGTERM, "", 128 + SIGTERM},
                                         EndingSignal{"Sigint", SIGINT, "", 128 + SIGINT},
                                         EndingSignal{"Sigquit", SIGQUIT, "", 128 + SIGQUIT},
                                         EndingSignal{"Sigusr1", SIGUSR1, "", 128 + SIGUSR1},
                                         EndingSignal{"Sigalrm", SIGALRM, "", 128 + SIGALRM},
                                         EndingSignal{"Sigpipe", SIGPIPE, "", 128 + SIGPIPE},
                                         EndingSignal{"RealTime", 40, "", 128 + 40},
                                         EndingSignal{"CtrlC", 0, "\x03", 128 + SIGINT}),
                         [](const testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

TEST(TerminalPty, CrashGivesTheTerminalBackBeforeTheDefaultAction) {
  KovInPty kov;
  ASSERT_TRUE(kov.readUntil(kEnter, 10)) << kov.output();
  kov.readFor(0.3);
  kill(kov.pid(), SIGABRT);
  const int status = kov.waitExit(10);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_NE(kov.output().find(kLeave), std::string::npos);
  expectCookedAgain(kov);
}

TEST(TerminalPty, SmallTerminalShowsAMessageAndRedrawsWhenEnlarged) {
  KovInPty kov;
  ASSERT_TRUE(kov.readUntil(kEnter, 10)) << kov.output();
  kov.readFor(1.5);  // past the title
  kov.resize(60, 20);
  ASSERT_TRUE(kov.readUntil("kov needs a terminal of at least 80 x 24 (now 60 x 20)", 5)) << kov.output();
  const std::size_t mark = kov.outputSize();
  kov.resize(80, 24);
  // Cleared and every cell drawn again.
  EXPECT_TRUE(kov.readUntilAfter(
      mark, [](std::string_view after) { return after.find("\x1b[2J") != after.npos && after.size() > 4000; }, 5))
      << kov.output().substr(mark).size() << " bytes after the enlargement";
  kov.send("q");
  EXPECT_NE(kov.waitExit(10), -1);
}

// F9 switches to night colours and back, each time with the whole screen drawn again.
TEST(TerminalPty, F9TogglesNightColours) {
  KovInPty kov({"-n"});
  ASSERT_TRUE(kov.readUntil(kEnter, 10)) << kov.output();
  kov.readFor(1.5);
  const std::regex nightRed(";5;(52|88|124|160|196)m");
  EXPECT_FALSE(std::regex_search(kov.output(), nightRed));
  std::size_t mark = kov.outputSize();
  kov.send("\x1b[20~");
  const auto redrawnInNightRed = [&](std::string_view after) {
    const std::size_t clear = after.find("\x1b[2J");
    return clear != after.npos && std::regex_search(after.begin() + clear, after.end(), nightRed);
  };
  EXPECT_TRUE(kov.readUntilAfter(mark, redrawnInNightRed, 5)) << kov.output().substr(mark, 200);
  // Back to day colours: cleared, drawn again, and no night red from then on.
  mark = kov.outputSize();
  kov.send("\x1b[20~");
  ASSERT_TRUE(kov.readUntilAfter(mark, [](std::string_view after) { return after.find("\x1b[2J") != after.npos; }, 5));
  const std::size_t clear = kov.output().find("\x1b[2J", mark);
  kov.readUntilAfter(clear, [](std::string_view after) { return after.size() > 2000; }, 5);
  const std::string day = kov.output().substr(clear);
  EXPECT_GT(day.size(), 2000u);
  EXPECT_FALSE(std::regex_search(day, nightRed));
  kov.send("q");
  const int status = kov.waitExit(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Ctrl+Z gives the terminal back before the stop and takes it again, redrawn, after it.
// (Here the program's process group has no parent in its session, so the stop itself is
// left out by the system, as for every orphaned group.)
TEST(TerminalPty, CtrlZGivesTheTerminalBackAndRedrawsAfterwards) {
  KovInPty kov({"-n"});
  ASSERT_TRUE(kov.readUntil(kEnter, 10)) << kov.output();
  kov.readFor(1.5);
  const std::size_t mark = kov.outputSize();
  kov.send("\x1a");
  // Left the alternate screen, came back to it, and cleared it to draw it whole.
  const auto leftAndRedrawn = [](std::string_view after) {
    const std::size_t left = after.find(kLeave);
    const std::size_t back = left == after.npos ? left : after.find(kEnter, left);
    return back != after.npos && after.find("\x1b[2J", back) != after.npos;
  };
  EXPECT_TRUE(kov.readUntilAfter(mark, leftAndRedrawn, 5)) << kov.output().substr(mark);
  kov.send("q");
  const int status = kov.waitExit(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Terminals that cannot show the screen get one line and status 1, and are left alone.
TEST(TerminalPty, DumbAndLinuxTerminalsAreRefused) {
  for (const char* term : {"TERM=dumb", "TERM=linux"}) {
    KovInPty kov({}, true, {term, "LC_ALL=C"});
    const int status = kov.waitExit(10);
    ASSERT_TRUE(WIFEXITED(status)) << term;
    EXPECT_EQ(WEXITSTATUS(status), 1) << term;
    EXPECT_EQ(kov.output().find(kEnter), std::string::npos) << term;
    EXPECT_NE(kov.output().find("cannot show UTF-8 text and graphics cells"), std::string::npos) << kov.output();
    EXPECT_EQ(std::count(kov.output().begin(), kov.output().end(), '\n'), 1) << kov.output();
  }
  // The user may insist.
  KovInPty forced({"--force-terminal", "-n"}, true, {"TERM=dumb"});
  ASSERT_TRUE(forced.readUntil(kEnter, 10)) << forced.output();
  forced.send("q");
  const int status = forced.waitExit(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// No terminal on standard input or output: one line on standard error, status 1.
TEST(TerminalPty, NoTerminalIsOneLineAndStatusOne) {
  const std::string kov = std::string(KOV_BINARY_DIR) + "/kov";
  for (const char* redirect : {"</dev/null", "| cat >/dev/null"}) {
    char err[] = "/tmp/kov-noterm-XXXXXX";
    const int fd = mkstemp(err);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string pipeStatus = std::string(redirect)[0] == '|' ? "; exit ${PIPESTATUS[0]}" : "";
    const std::string command = "bash -c 'env -u DISPLAY -u WAYLAND_DISPLAY KOV_SCREEN= TERM=xterm timeout 5 " + kov +
                                " -n 2>" + err + " " + redirect + pipeStatus + "' </dev/null";
    const int status = std::system(command.c_str());
    std::string text;
    if (FILE* f = std::fopen(err, "r")) {
      char buf[512];
      const std::size_t n = std::fread(buf, 1, sizeof buf, f);
      text.assign(buf, n);
      std::fclose(f);
    }
    std::remove(err);
    ASSERT_TRUE(WIFEXITED(status)) << redirect;
    EXPECT_EQ(WEXITSTATUS(status), 1) << redirect;
    EXPECT_NE(text.find("must be a terminal"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
}

// The terminal closed under the program: it ends, whether or not a SIGHUP comes.
class ClosedTerminal : public testing::TestWithParam<bool> {};

TEST_P(ClosedTerminal, EndsTheProgramWithoutBusyLoop) {
  KovInPty kov({}, GetParam());
  ASSERT_TRUE(kov.readUntil(kEnter, 10)) << kov.output();
  kov.readFor(0.5);
  kov.closeTerminal();
  const int status = kov.waitExit(5);
  ASSERT_NE(status, -1) << "still running after the terminal closed";
  EXPECT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
  EXPECT_LT(kov.cpuSeconds(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(TerminalPty, ClosedTerminal, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Hangup" : "EndOfInputOnly");
                         });

TEST(TerminalPty, UsageScreenLeavesTheTerminalAlone) {
  KovInPty kov({"-h"});
  const int status = kov.waitExit(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(kov.output().find(kEnter), std::string::npos);
  EXPECT_EQ(kov.output().find("\x1b["), std::string::npos) << kov.output();
  EXPECT_FALSE(kov.output().empty());
}

// A terminal that answers that it draws sixel but tells no cell size keeps braille cells.
TEST(TerminalPty, SixelTerminalWithoutACellSizeGetsBraille) {
  KovInPty kov;
  kov.answerProbe("\x1b[?62;4;6;22c", "");
  ASSERT_TRUE(kov.readUntil(kEnter, 10)) << kov.output();
  EXPECT_TRUE(kov.readUntil("\u28C0", 10));  // braille dots of the rings
  EXPECT_EQ(kov.output().find("\x1bP0;1;0q"), std::string::npos);
  kov.send("q");
  EXPECT_NE(kov.waitExit(10), -1);
}

// A terminal that answers that it draws sixel gets the reticle as a picture scaled to its
// cells; KOV_SIXEL=0 keeps the braille cells and asks nothing.
TEST(TerminalPty, SixelTerminalGetsThePicture) {
  for (const bool turnedOff : {false, true}) {
    KovInPty kov({}, true, turnedOff ? std::vector<std::string>{"KOV_SIXEL=0"} : std::vector<std::string>{});
    kov.answerProbe("\x1b[?62;4;6;22c", "\x1b[6;20;10t");
    ASSERT_TRUE(kov.started());
    ASSERT_TRUE(kov.readUntil(kEnter, 10)) << kov.output();
    const std::string picture = "\x1bP0;1;0q\"1;1;500;500";  // 50 x 25 cells of 10 x 20 pixels
    // The reticle comes as the picture, or else in braille dots of its rings.
    ASSERT_TRUE(kov.readUntil(turnedOff ? "\u28C0" : picture, 10)) << turnedOff;
    EXPECT_EQ(kov.output().find(picture) != std::string::npos, !turnedOff);
    EXPECT_EQ(kov.output().find("\x1b[c") != std::string::npos, !turnedOff);
    kov.send("q");
    const int status = kov.waitExit(10);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
