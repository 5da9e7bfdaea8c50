// The terminal front end: takes the terminal over (alternate screen, raw keys), sends
// each frame in one write, paces the program at the display refresh and reads the keys.
#include "platform/terminal/TerminalFrontEnd.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Console.h"
#include "platform/ProgramEnd.h"
#include "platform/ShiftJis.h"
#include "platform/terminal/KeyParser.h"
#include "platform/terminal/TerminalRenderer.h"
#include "platform/terminal/TerminalReplies.h"
#include "platform/terminal/TerminalSignals.h"

namespace kov {

namespace {

constexpr const char* kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
constexpr const char* kLeaveScreen = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr long kTickNs = 1'000'000'000L / 60;
constexpr long kEscapeWaitNs = 30'000'000L;
constexpr int kProbeWaitMs = 300;

long long nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Writes everything; false when the terminal is gone.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 1000) > 0) continue;
      }
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TerminalSize querySize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) return {ws.ws_col, ws.ws_row};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) return {ws.ws_col, ws.ws_row};
  return {};
}

bool trueColourTerminal() {
  const char* c = std::getenv("COLORTERM");
  return c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0);
}

// KOV_SIXEL=0 keeps sixel off, KOV_SIXEL=1 turns it on whatever the terminal answers.
enum class SixelChoice { ask, off, on };
SixelChoice sixelChoice() {
  const char* v = std::getenv("KOV_SIXEL");
  if (v && std::strcmp(v, "0") == 0) return SixelChoice::off;
  if (v && std::strcmp(v, "1") == 0) return SixelChoice::on;
  return SixelChoice::ask;
}

// The cell size from the terminal's pixel size, where it tells one.
void cellSizeFromWindow(TerminalSize size, int& width, int& height) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_xpixel == 0 || ws.ws_ypixel == 0) return;
  if (size.columns <= 0 || size.rows <= 0) return;
  width = ws.ws_xpixel / size.columns;
  height = ws.ws_ypixel / size.rows;
}

class TerminalFrontEnd : public FrontEnd {
 public:
  ~TerminalFrontEnd() override { close(); }
  void openScreen(Console& console) override;
  void refresh(Console& console) override;
  void close() override;

 private:
  void takeOver();
  void probeTerminal();
  void chooseOptions();
  // Waits until the next refresh tick, reading the keys that come meanwhile.
  void serveSignalNotes();
  void waitForTick(Console& console);
  void readInput(Console& console);
  void deliver(const std::vector<KeyStroke>& strokes, Console& console);
  [[noreturn]] void end(int status);

  bool opened_ = false;  // openScreen has run (only the first request counts)
  bool active_ = false;  // the terminal is ours now
  bool inputTty_ = false;
  bool inputOpen_ = false;
  termios saved_{};
  bool haveSaved_ = false;
  terminal::PreviousHandlers handlers_;
  KeyParser parser_;
  TerminalRenderer renderer_;
  TerminalSize size_;
  long long nextTick_ = 0;
  long long escapeSince_ = -1;
  std::string earlyInput_;  // keys that came in during the probe
  TerminalReplies replies_;
  SixelChoice sixelChoice_ = SixelChoice::ask;
};

void TerminalFrontEnd::openScreen(Console& console) {
  if (opened_) return;
  opened_ = true;
  // Lines written before the screen came up stay on the normal screen.
  std::string lines;
  for (const std::string& line : console.transcript()) {
    lines += utf8FromSjis(line);
    lines += '\n';
  }
  if (!lines.empty()) writeAll(STDOUT_FILENO, lines);

  inputTty_ = isatty(STDIN_FILENO) == 1;
  inputOpen_ = inputTty_;
  if (inputTty_ && tcgetattr(STDIN_FILENO, &saved_) == 0) haveSaved_ = true;
  terminal::installSignalHandlers(kLeaveScreen, haveSaved_ ? &saved_ : nullptr, handlers_);
  takeOver();
  sixelChoice_ = sixelChoice();
  if (inputTty_ && isatty(STDOUT_FILENO) == 1) probeTerminal();
  chooseOptions();
  renderer_.invalidate();
  nextTick_ = nowNs() + kTickNs;
}

void TerminalFrontEnd::takeOver() {
  if (haveSaved_) {
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  writeAll(STDOUT_FILENO, kEnterScreen);
  size_ = querySize();
  renderer_.invalidate();
  active_ = true;
}

// Asks the terminal where the cursor stands after a box piece (column 3: it draws ambiguous
// characters two columns wide), and, for sixel, its cell size and its device attributes.
// Every terminal answers the device attributes, and last, so that answer ends the wait.
void TerminalFrontEnd::probeTerminal() {
  const bool askSixel = sixelChoice_ != SixelChoice::off;
  if (!writeAll(STDOUT_FILENO, askSixel ? "\x1b[H\u250F\x1b[6n\x1b[16t\x1b[c" : "\x1b[H\u250F\x1b[6n")) return;
  const long long deadline = nowNs() + static_cast<long long>(kProbeWaitMs) * 1'000'000LL;
  std::string got;
  for (;;) {
    const long long left = deadline - nowNs();
    if (left <= 0) break;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left / 1'000'000LL) + 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    takeTerminalReplies(got, replies_);
    if (askSixel ? replies_.deviceAttributes : replies_.cursorColumn != 0) break;
  }
  earlyInput_ += got;
  writeAll(STDOUT_FILENO, "\x1b[H\x1b[2J");
}

void TerminalFrontEnd::chooseOptions() {
  RenderOptions options;
  options.trueColour = trueColourTerminal();
  options.wideAmbiguous = replies_.cursorColumn >= 3;
  options.sixel = sixelChoice_ == SixelChoice::on || (sixelChoice_ == SixelChoice::ask && replies_.sixel);
  if (replies_.cellWidth > 0 && replies_.cellHeight > 0) {
    options.cellWidth = replies_.cellWidth;
    options.cellHeight = replies_.cellHeight;
  } else {
    cellSizeFromWindow(size_, options.cellWidth, options.cellHeight);
  }
  renderer_.setOptions(options);
}

void TerminalFrontEnd::close() {
  if (!active_) {
    terminal::removeSignalHandlers(handlers_);
    return;
  }
  active_ = false;
  writeAll(STDOUT_FILENO, kLeaveScreen);
  if (haveSaved_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  terminal::removeSignalHandlers(handlers_);
}

void TerminalFrontEnd::end(int status) {
  close();
  throw ProgramEnd{status};
}

void TerminalFrontEnd::deliver(const std::vector<KeyStroke>& strokes, Console& console) {
  for (const KeyStroke& s : strokes) {
    if (s.interrupt) end(128 + SIGINT);
    deliverKeyStroke(s, console);
  }
}

void TerminalFrontEnd::readInput(Console& console) {
  char buf[4096];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    deliver(parser_.feed(std::string_view(buf, static_cast<std::size_t>(n))), console);
    escapeSince_ = parser_.pending() ? nowNs() : -1;
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of input or EIO: the terminal was closed under the program.
  inputOpen_ = false;
  end(128 + SIGHUP);
}

// Acts on the signals that arrived since the last look: end, continue, resize.
void TerminalFrontEnd::serveSignalNotes() {
  const terminal::SignalNotes notes = terminal::takeSignalNotes();
  if (notes.endSignal != 0) end(128 + notes.endSignal);
  if (notes.continued) takeOver();
  if (notes.resized) {
    size_ = querySize();
    cellSizeFromWindow(size_, replies_.cellWidth, replies_.cellHeight);  // the font may have changed
    chooseOptions();
    renderer_.invalidate();
  }
}

void TerminalFrontEnd::waitForTick(Console& console) {
  for (;;) {
    serveSignalNotes();
    const long long left = nextTick_ - nowNs();
    if (left <= 0) break;
    timespec timeout{static_cast<time_t>(left / 1'000'000'000LL), static_cast<long>(left % 1'000'000'000LL)};
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int r = ::ppoll(&p, inputOpen_ ? 1 : 0, &timeout, nullptr);
    if (r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) readInput(console);
    if (r > 0 && (p.revents & POLLNVAL)) inputOpen_ = false;
  }
  const long long now = nowNs();
  nextTick_ += kTickNs;
  if (nextTick_ <= now) nextTick_ = now + kTickNs;
  if (parser_.pending() && escapeSince_ >= 0 && now - escapeSince_ >= kEscapeWaitNs) {
    deliver(parser_.timeout(), console);
    escapeSince_ = -1;
  }
}

void TerminalFrontEnd::refresh(Console& console) {
  if (!active_) {
    // Not (or no longer) on the screen: only keep the pace.
    timespec ts{0, kTickNs};
    nanosleep(&ts, nullptr);
    return;
  }
  if (!earlyInput_.empty()) {
    const std::string early = std::move(earlyInput_);
    earlyInput_.clear();
    deliver(parser_.feed(early), console);
    escapeSince_ = parser_.pending() ? nowNs() : -1;
  }
  serveSignalNotes();
  const std::string frame = renderer_.render(console, size_);
  if (!frame.empty() && !writeAll(STDOUT_FILENO, frame)) end(128 + SIGHUP);
  waitForTick(console);
}

}  // namespace

std::unique_ptr<FrontEnd> makeTerminalFrontEnd() { return std::make_unique<TerminalFrontEnd>(); }

}  // namespace kov
