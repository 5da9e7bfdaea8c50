#pragma once
// The scripted platform of the tests: a clock that the test sets and advances, scripted
// key events, in-memory files and environment, a printer that keeps its bytes. It never
// waits.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Console.h"
#include "machine/FrontEnd.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/ManualClock.h"
#include "platform/Platform.h"
#include "platform/Printer.h"
#include "control/LongOptions.h"

namespace kov::test {

using ScriptedClock = ManualClock;

// The zone of the default site (UT + 9 h), in minutes: the tests set instants in its time.
constexpr int kJst = 9 * 60;

// Thrown by the scripted front end when the script has run its course.
struct ScriptStop {};

class ScriptedFrontEnd : public FrontEnd {
 public:
  void openScreen(Console&) override { ++opens; }
  bool hasColourMode3() const override { return colourMode3; }
  void refresh(Console& console) override;
  // Never waits: the hold is only written down.
  void hold(Console&, std::chrono::milliseconds duration) override { holds.push_back(duration); }
  void close() override { ++closes; }
  std::vector<std::chrono::milliseconds> holds;

  ScriptedClock* clock = nullptr;
  double secondsPerRefresh = 0;  // clock advance at every refresh
  long refreshes = 0;
  long refreshLimit = 100000;  // ScriptStop after this many refreshes
  bool colourMode3 = true;
  int opens = 0, closes = 0;
  // Called at every refresh with its number (1, 2, ...): deliver keys, look at the screen.
  std::function<void(Console&, long)> onRefresh;
};

// A key pressed and let go, as a front end reports one key press.
void tapKey(Console& console, std::uint8_t scanCode);

class InMemoryFiles : public FileSystem {
 public:
  // Names are matched as DOS would: "\" and "/" alike, without regard to case.
  std::unique_ptr<TextFile> open(const std::string& dosName) override;
  void add(const std::string& name, std::string bytes) { files[name] = std::move(bytes); }
  std::map<std::string, std::string> files;
  std::vector<std::string> opened;  // every name asked for, in order
};

class MapEnvironment : public Environment {
 public:
  std::string get(const std::string& name) const override;
  std::map<std::string, std::string> values;
};

class CapturePrinter : public Printer {
 public:
  void beginJob() override { ++jobs; }
  void sendByte(std::uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  // A device that is not ready for the first `notReady` calls.
  bool moveOn() override { return ++moves > notReady; }
  std::string bytes;
  int jobs = 0;
  int notReady = 0, moves = 0;
};

struct ScriptedPlatform {
  ScriptedPlatform();
  ScriptedClock clock;
  ScriptedFrontEnd frontEnd;
  Console console;
  InMemoryFiles files;
  MapEnvironment environment;
  CapturePrinter printer;
  Platform platform;
};

// Runs the whole program with a command tail (UTF-8, converted to Shift-JIS): the exit
// status of ProgramEnd, or -1 when the script stopped it first.
int runScripted(ScriptedPlatform& sp, std::string_view commandTailUtf8, const LongOptions& options = {});

// The text surface as 25 UTF-8 rows of 80 cells (a full-width character stands in its
// left cell; its right cell adds nothing).
std::vector<std::string> textRows(const Console& console);
std::string screenText(const Console& console);  // rows joined with line ends
// The UTF-8 text of one row from a column (1-based) for a number of cells.
std::string textAt(const Console& console, int row, int column, int cells);
// The pixel of a page.
int pixelAt(const Console& console, int page, int x, int y);

}  // namespace kov::test
