// The terminal front end: takes the terminal over (alternate screen, raw keys), sends
// each frame in one write and reads the keys. Between two changes of the screen it sleeps
// until input, a signal, or the pacer's next look.
#include "host/terminal/TerminalFrontEnd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "records/ProgramEnd.h"
#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "platform/Pacing.h"
#include "host/terminal/KeyParser.h"
#include "host/terminal/TerminalCapabilities.h"
#include "host/terminal/TerminalRenderer.h"
#include "host/terminal/TerminalReplies.h"
#include "host/terminal/TerminalSignals.h"

namespace kov {

namespace {

constexpr const char* kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
constexpr const char* kLeaveScreen = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr long long kRefreshNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Pacer::kRefresh).count();
constexpr long kEscapeWaitNs = 30'000'000L;
constexpr int kProbeWaitMs = 300;

// Waits are counted in nanoseconds of the monotonic clock that the pacer counts in.
Pacer::Instant steadyNow() { return std::chrono::steady_clock::now(); }
long long nsOf(Pacer::Instant at) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}
long long nowNs() { return nsOf(steadyNow()); }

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

std::string_view environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

ColourDepth terminalColourDepth(bool night) {
  return colourDepthOf(TerminalNames{environment("TERM"), environment("COLORTERM"), !environment("TMUX").empty()},
                       night);
}

// Holds the noted signals back outside the wait, so that one arriving just before the
// wait starts still ends it; the wait itself runs with the mask found here.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    const sigset_t noted = terminal::notedSignals();
    sigprocmask(SIG_BLOCK, &noted, &before_);
  }
  ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
  const sigset_t* duringWait() const { return &before_; }

 private:
  sigset_t before_{};
};

[[noreturn]] void refuse(const std::string& line) {
  std::fprintf(stderr, "kov: %s\n", line.c_str());
  std::fflush(stderr);
  throw ProgramEnd{1, false};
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
  explicit TerminalFrontEnd(TerminalChoices choices) : choices_(choices) {}
  ~TerminalFrontEnd() override { close(); }
  void openScreen(Console& console) override;
  void refresh(Console& console) override;
  void hold(Console& console, std::chrono::milliseconds duration) override;
  void close() override;
  void toggleNight() override {
    choices_.night = !choices_.night;
    chooseOptions();  // the next frame is drawn whole in the other colours
  }
  void alsoWakeOn(int descriptor) override { wake_ = descriptor; }

 private:
  void checkTerminal() const;
  void takeOver();
  void probeTerminal();
  void chooseOptions();
  // Acts on the signals that arrived: ends, or redraws after a resize or a continuation.
  void serveSignalNotes(Console& console);
  // Sends what changed at once (a redraw); showChanges waits for the pacer first.
  void sendFrame(Console& console);
  bool showChanges(Console& console);
  // A lone ESC that waited long enough is the Esc key; true when delivered.
  bool deliverLoneEscape(Console& console);
  // Reads what input is there without waiting; true when a key stroke was delivered.
  bool readWaitingInput(Console& console);
  // Waits until `deadline` (monotonic ns), a key stroke (true) or a signal that ends the
  // program; a resize is redrawn at once and the wait goes on.
  bool waitUntil(Console& console, long long deadline);
  bool readInput(Console& console);
  bool deliver(const std::vector<KeyStroke>& strokes, Console& console);
  bool takeEarlyInput(Console& console);
  [[noreturn]] void end(int status);
  [[noreturn]] void terminalGone();

  TerminalChoices choices_;
  bool opened_ = false;  // openScreen has run (only the first request counts)
  bool active_ = false;  // the terminal is ours now
  bool inputOpen_ = false;
  int wake_ = -1;  // see alsoWakeOn
  termios saved_{};
  bool haveSaved_ = false;
  terminal::PreviousHandlers handlers_;
  KeyParser parser_;
  TerminalRenderer renderer_;
  TerminalSize size_;
  long long escapeSince_ = -1;
  std::string earlyInput_;  // keys that came in during the probe
  TerminalReplies replies_;
  SixelChoice sixelChoice_ = SixelChoice::ask;
  Pacer pacer_;
  unsigned long redraws_ = 0;  // frames sent by sendFrame
};

void TerminalFrontEnd::checkTerminal() const {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1)
    refuse("standard input and output must be a terminal (or set KOV_SCREEN=window under a display)");
  const std::string_view term = environment("TERM");
  if (cannotShowScreen(term) && !choices_.forceTerminal)
    refuse("this terminal (TERM=" + std::string(term) +
           ") cannot show UTF-8 text and graphics cells; kov needs a terminal such as xterm or tmux "
           "(--force-terminal runs it anyway)");
}

void TerminalFrontEnd::openScreen(Console& console) {
  if (opened_) return;
  opened_ = true;
  checkTerminal();
  // Lines written before the screen came up stay on the normal screen.
  std::string lines;
  for (const std::string& line : console.transcript()) {
    lines += utf8FromSjis(line);
    lines += '\n';
  }
  if (!lines.empty()) writeAll(STDOUT_FILENO, lines);

  inputOpen_ = true;
  if (tcgetattr(STDIN_FILENO, &saved_) == 0) haveSaved_ = true;
  terminal::installSignalHandlers(kLeaveScreen, haveSaved_ ? &saved_ : nullptr, handlers_);
  takeOver();
  sixelChoice_ = sixelChoice();
  probeTerminal();
  chooseOptions();
  renderer_.invalidate();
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
  options.colours = terminalColourDepth(choices_.night);
  options.night = choices_.night;
  options.wideAmbiguous = replies_.cursorColumn >= 3;
  int cellWidth = replies_.cellWidth, cellHeight = replies_.cellHeight;
  if (cellWidth <= 0 || cellHeight <= 0) cellSizeFromWindow(size_, cellWidth, cellHeight);
  const bool cellSizeKnown = cellWidth > 0 && cellHeight > 0;
  // Without the size of a cell the picture could not be fitted to the cells: braille then,
  // unless the user insists (KOV_SIXEL=1: cells of 8 x 16 pixels).
  options.sixel = sixelChoice_ == SixelChoice::on || (sixelChoice_ == SixelChoice::ask && replies_.sixel && cellSizeKnown);
  if (cellSizeKnown) {
    options.cellWidth = cellWidth;
    options.cellHeight = cellHeight;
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

// A write or a read failed: the terminal went away (or a signal that ends says why).
void TerminalFrontEnd::terminalGone() {
  const terminal::SignalNotes notes = terminal::takeSignalNotes();
  end(128 + (notes.endSignal != 0 ? notes.endSignal : SIGHUP));
}

bool TerminalFrontEnd::deliver(const std::vector<KeyStroke>& strokes, Console& console) {
  for (const KeyStroke& s : strokes) {
    if (s.interrupt) end(128 + SIGINT);
    if (s.suspend) {
      terminal::suspend(handlers_);
      serveSignalNotes(console);
      continue;
    }
    if (s.toggleNight) {
      choices_.night = !choices_.night;
      chooseOptions();  // the next frame is drawn whole in the other colours
      continue;
    }
    deliverKeyStroke(s, console);
  }
  return !strokes.empty();
}

bool TerminalFrontEnd::readInput(Console& console) {
  char buf[4096];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    const bool delivered = deliver(parser_.feed(std::string_view(buf, static_cast<std::size_t>(n))), console);
    escapeSince_ = parser_.pending() ? nowNs() : -1;
    return delivered;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  // End of input or EIO: the terminal was closed under the program.
  inputOpen_ = false;
  terminalGone();
}

bool TerminalFrontEnd::readWaitingInput(Console& console) {
  bool delivered = false;
  while (inputOpen_) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int r = ::poll(&p, 1, 0);
    if (r <= 0) break;
    if (p.revents & POLLNVAL) {
      inputOpen_ = false;
      break;
    }
    delivered = readInput(console) || delivered;
  }
  return delivered;
}

bool TerminalFrontEnd::takeEarlyInput(Console& console) {
  if (earlyInput_.empty()) return false;
  const std::string early = std::move(earlyInput_);
  earlyInput_.clear();
  const bool delivered = deliver(parser_.feed(early), console);
  escapeSince_ = parser_.pending() ? nowNs() : -1;
  return delivered;
}

void TerminalFrontEnd::serveSignalNotes(Console& console) {
  const terminal::SignalNotes notes = terminal::takeSignalNotes();
  if (notes.endSignal != 0) end(128 + notes.endSignal);
  if (notes.continued) takeOver();
  if (notes.resized) {
    size_ = querySize();
    cellSizeFromWindow(size_, replies_.cellWidth, replies_.cellHeight);  // the font may have changed
    chooseOptions();
    renderer_.invalidate();
  }
  if (notes.continued || notes.resized) sendFrame(console);
}

void TerminalFrontEnd::sendFrame(Console& console) {
  const std::string frame = renderer_.render(console, size_);
  if (frame.empty()) return;
  if (!writeAll(STDOUT_FILENO, frame)) terminalGone();
  pacer_.frameShown(steadyNow());
  ++redraws_;
}

bool TerminalFrontEnd::deliverLoneEscape(Console& console) {
  if (!parser_.pending() || escapeSince_ < 0 || nowNs() - escapeSince_ < kEscapeWaitNs) return false;
  escapeSince_ = -1;
  return deliver(parser_.timeout(), console);
}

bool TerminalFrontEnd::waitUntil(Console& console, long long deadline) {
  const SignalsHeldBack held;
  for (;;) {
    serveSignalNotes(console);
    if (deliverLoneEscape(console)) return true;
    const long long now = nowNs();
    long long until = deadline;
    if (parser_.pending() && escapeSince_ >= 0) until = std::min(until, escapeSince_ + kEscapeWaitNs);
    const long long left = until - now;
    if (left <= 0) {
      if (now >= deadline) return false;
      continue;
    }
    timespec timeout{static_cast<time_t>(left / 1'000'000'000LL), static_cast<long>(left % 1'000'000'000LL)};
    // A descriptor below 0 (no one to wake us) is passed over by ppoll.
    pollfd p[2] = {{wake_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int r = ::ppoll(p, inputOpen_ ? 2 : 1, &timeout, held.duringWait());
    if (r > 0 && (p[1].revents & POLLNVAL)) inputOpen_ = false;
    if (r > 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)) && readInput(console)) return true;
    if (r > 0 && (p[0].revents & POLLIN)) {
      std::uint64_t count;
      [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
      return false;
    }
  }
}

// A changed frame goes out when the pacer allows it (at once, or a refresh after the last
// one); keys that come meanwhile are delivered and act at the next read. A full redraw
// meanwhile (a resize) already showed everything.
bool TerminalFrontEnd::showChanges(Console& console) {
  const std::string frame = renderer_.render(console, size_);
  if (frame.empty()) return false;
  const long long at = nsOf(pacer_.frameAt(steadyNow()));
  const unsigned long redraws = redraws_;
  while (nowNs() < at && redraws_ == redraws) waitUntil(console, at);
  if (redraws_ != redraws) return true;
  if (!writeAll(STDOUT_FILENO, frame)) terminalGone();
  pacer_.frameShown(steadyNow());
  return true;
}

// Every read of the keys looks at the input first, however long the program's step took.
// A changed screen is shown, and the program goes on at once (its next step may finish
// the change); when nothing changed, the front end sleeps until the pacer's next look.
// Input, a resize and a signal end the wait at once.
void TerminalFrontEnd::refresh(Console& console) {
  if (!active_) {
    // Not (or no longer) on the screen: only keep the program from spinning.
    timespec ts{0, static_cast<long>(kRefreshNs)};
    nanosleep(&ts, nullptr);
    return;
  }
  const bool early = takeEarlyInput(console);
  bool typed = readWaitingInput(console);
  typed = deliverLoneEscape(console) || typed;
  serveSignalNotes(console);
  const bool shown = showChanges(console);
  // Keys already queued are read by the next reads without a wait.
  if (early || typed || !console.keyboard().pendingEvents.empty()) return;
  waitUntil(console, nsOf(pacer_.nextLook(PaceTime::now(), shown)));
}

void TerminalFrontEnd::hold(Console& console, std::chrono::milliseconds duration) {
  if (!active_) return;
  const long long deadline = nowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
  if (takeEarlyInput(console) || readWaitingInput(console)) return;
  serveSignalNotes(console);
  sendFrame(console);
  waitUntil(console, deadline);
}

}  // namespace

std::unique_ptr<FrontEnd> makeTerminalFrontEnd(TerminalChoices choices) {
  return std::make_unique<TerminalFrontEnd>(choices);
}

}  // namespace kov
