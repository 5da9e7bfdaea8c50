#include "FixedInstantRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>

#include "records/ProgramEnd.h"
#include "host/posix/PosixFileSystem.h"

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
  StepFrontEnd(const RunRequest& request, ManualClock& clock, RunResult& result)
      : request_(request), clock_(clock), result_(result), keys_(request.keys.begin(), request.keys.end()) {}
  void openScreen(Console&) override {}
  bool hasColourMode3() const override { return request_.colourMode3; }
  void close() override {}
  // A held screen is not a key read: the run goes on at once.
  void hold(Console&, std::chrono::milliseconds) override {}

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
  ManualClock& clock_;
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
  std::string body = text;
  if (!body.empty() && body.back() == 'Z') {
    t.universal = true;
    body.pop_back();
  }
  char tail = 0;
  if (std::sscanf(body.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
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

RunResult runAtInstant(const RunRequest& request, Console& console) {
  RunResult result;
  ManualClock clock;
  clock.set(request.at.year, request.at.month, request.at.day, request.at.hour, request.at.minute, request.at.second);
  StepFrontEnd frontEnd(request, clock, result);
  StoppingFiles files(request.stopAt == StopAt::title);
  DataEnvironment environment(request.dataDirectory);
  DiscardPrinter printer;
  console.setFrontEnd(&frontEnd);
  Platform platform{console, clock, files, environment, printer};
  auto program = std::make_unique<Program>();
  program->dailyComputationDone = [&](const Program&, const ZoneTime&) {
    ++result.dailyComputations;
    if (result.dailyComputations == 1 && request.stopAt == StopAt::steps && request.steps <= 0) throw Stop{};
  };
  try {
    LongOptions options = request.options;
    if (request.language) options.lang = request.language;
    startUp(*program, platform, request.commandTail, options);
    // The instant is the zone time of the site taken over, shown without the --at notice.
    const TimeRequest at{CivilTime{request.at.year, request.at.month, request.at.day, request.at.hour,
                                   request.at.minute, request.at.second},
                         request.at.universal};
    program->setUp.clock.startAt(at, program->values.site.utOffsetMinutes, clock.now());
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
