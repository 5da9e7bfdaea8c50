#include "FixedInstantRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>

#include "platform/ProgramEnd.h"
#include "platform/posix/PosixFileSystem.h"

namespace kov::screenshot {

namespace {

namespace chr = std::chrono;

struct Stop {};

class DataEnvironment : public Environment {
 public:
  explicit DataEnvironment(std::string kov) : kov_(std::move(kov)) {}
  std::string get(const std::string& name) const override { return name == "KOV" ? kov_ : std::string(); }

 private:
  std::string kov_;
};

class DiscardPrinter : public Printer {
 public:
  void beginJob() override {}
  void sendByte(std::uint8_t) override {}
};

// Stops the run at the first data file the program looks for, when asked to.
class StoppingFiles : public FileSystem {
 public:
  explicit StoppingFiles(bool stopAtFirstOpen) : stop_(stopAtFirstOpen) {}
  std::unique_ptr<TextFile> open(const std::string& dosName) override {
    if (stop_) throw Stop{};
    return files_.open(dosName);
  }

 private:
  bool stop_;
  PosixFileSystem files_;
};

class StepFrontEnd : public FrontEnd {
 public:
  StepFrontEnd(const RunRequest& request, FixedClock& clock, RunResult& result)
      : request_(request), clock_(clock), result_(result), keys_(request.keys.begin(), request.keys.end()) {}
  void openScreen(Console&) override {}
  bool hasColourMode3() const override { return request_.colourMode3; }
  void close() override {}

  void refresh(Console& console) override {
    ++result_.keyReads;
    if (request_.stopAt == StopAt::firstKey) throw Stop{};
    if (result_.dailyComputations > 0) {
      if (++stepsDone_ >= request_.steps) throw Stop{};
      // Only the cycle moves the clock on: the picture shows the instant asked for.
      clock_.advance(request_.secondsPerStep);
    }
    if (!keys_.empty() && console.keyboard().pendingEvents.empty()) {
      console.keyEvent(keys_.front(), true);
      console.keyEvent(keys_.front(), false);
      keys_.pop_front();
    }
    // A run that never reaches its stop point (a selection screen without RETURN).
    if (result_.keyReads > kMaxKeyReads) throw Stop{};
  }

 private:
  static constexpr long kMaxKeyReads = 1000000;
  const RunRequest& request_;
  FixedClock& clock_;
  RunResult& result_;
  std::deque<std::uint8_t> keys_;
  long stepsDone_ = 0;
};

struct KeyName {
  const char* name;
  std::uint8_t code;
};
constexpr KeyName kKeyNames[] = {
    {"esc", scan::esc},       {"q", scan::q},           {"p", scan::p},   {"return", scan::ret},
    {"rollup", scan::rollUp}, {"rolldown", scan::rollDown}, {"up", scan::up}, {"down", scan::down},
};

}  // namespace

std::optional<Instant> parseInstant(const std::string& text) {
  Instant t;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                  &tail) != 6)
    return std::nullopt;
  const chr::year_month_day date{chr::year{t.year}, chr::month{static_cast<unsigned>(t.month)},
                                 chr::day{static_cast<unsigned>(t.day)}};
  if (!date.ok() || t.year < 1 || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
      t.second > 59)
    return std::nullopt;
  return t;
}

std::optional<std::vector<std::uint8_t>> parseKeys(const std::string& text) {
  std::vector<std::uint8_t> keys;
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::string name = item;
    long count = 1;
    if (const std::size_t star = item.find('*'); star != std::string::npos) {
      name = item.substr(0, star);
      const std::string number = item.substr(star + 1);
      if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
      count = std::stol(number);
    }
    const KeyName* found = nullptr;
    for (const KeyName& k : kKeyNames)
      if (name == k.name) found = &k;
    if (!found) return std::nullopt;
    keys.insert(keys.end(), static_cast<std::size_t>(count), found->code);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return keys;
}

FixedClock::FixedClock(const Instant& at)
    : days_(chr::sys_days{chr::year_month_day{chr::year{at.year}, chr::month{static_cast<unsigned>(at.month)},
                                              chr::day{static_cast<unsigned>(at.day)}}}
                .time_since_epoch()
                .count()),
      secondOfDay_(at.hour * 3600.0 + at.minute * 60.0 + at.second) {}

void FixedClock::advance(double seconds) {
  secondOfDay_ += seconds;
  const double wholeDays = std::floor(secondOfDay_ / 86400.0);
  days_ += static_cast<long long>(wholeDays);
  secondOfDay_ -= wholeDays * 86400.0;
}

ClockReading FixedClock::read() {
  const chr::year_month_day date{chr::sys_days{chr::days{days_}}};
  ClockReading r;
  r.year = static_cast<int>(date.year());
  r.month = static_cast<int>(static_cast<unsigned>(date.month()));
  r.day = static_cast<int>(static_cast<unsigned>(date.day()));
  // Whole hundredths, as the DOS clock counts them.
  const long long centis = static_cast<long long>(std::floor(secondOfDay_ * 100.0 + 1e-6));
  const long long whole = centis / 100;
  r.hour = static_cast<int>(whole / 3600);
  r.minute = static_cast<int>(whole / 60 % 60);
  r.second = static_cast<int>(whole % 60);
  r.secondsSinceMidnight = static_cast<float>(whole) + static_cast<float>(centis % 100) / 100.0f;
  return r;
}

RunResult runAtInstant(const RunRequest& request, Console& console) {
  RunResult result;
  FixedClock clock(request.at);
  StepFrontEnd frontEnd(request, clock, result);
  StoppingFiles files(request.stopAt == StopAt::title);
  DataEnvironment environment(request.dataDirectory);
  DiscardPrinter printer;
  console.setFrontEnd(&frontEnd);
  Platform platform{console, clock, files, environment, printer};
  auto program = std::make_unique<Program>();
  program->dailyComputationDone = [&](const Program&, const ClockReading&) {
    ++result.dailyComputations;
    if (result.dailyComputations == 1 && request.stopAt == StopAt::steps && request.steps <= 0) throw Stop{};
  };
  try {
    startUp(*program, platform, request.commandTail);
    runCycles(*program, platform);
  } catch (const Stop&) {
    result.end = RunResult::End::stopped;
  } catch (const ProgramEnd& end) {
    result.end = RunResult::End::programEnded;
    result.exitStatus = end.status;
  } catch (...) {
    console.setFrontEnd(nullptr);
    throw;
  }
  console.setFrontEnd(nullptr);
  return result;
}

}  // namespace kov::screenshot
