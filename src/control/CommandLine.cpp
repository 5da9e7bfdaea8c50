#include "control/CommandLine.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

#include "records/ProgramEnd.h"
#include "machine/Console.h"
#include "machine/ShiftJis.h"

namespace kov {

namespace {

constexpr float kLargestStarSize = 13;

// One left-to-right pass over the command text. Positions count bytes from 1; the
// character at a position past the end is the empty text, shown here as 0.
class CommandScanner {
 public:
  CommandScanner(std::string_view text, Settings& settings, Console& console, const Catalogue& catalogue)
      : text_(text), settings_(settings), console_(console), catalogue_(catalogue) {}

  void run() {
    bool switchSeen = false;
    while (pos_ <= length()) {
      const char c = at(pos_);
      if (c == ',') {
        if (!switchSeen) return wrongParameter();
      } else if (c != '-' && c != '/') {
        ++pos_;  // blanks and stray text
        continue;
      }
      switchSeen = true;
      ++pos_;
      switch (at(pos_)) {
        case 'D': settings_.monochrome = true; pos_ += 2; break;
        case 'N': settings_.numbersOnly = true; pos_ += 2; break;
        case 'R': settings_.refraction = true; pos_ += 2; break;
        case 'T': settings_.fixedJst = true; pos_ += 2; break;
        case 'S': readStarSize(); break;
        case 'F': readFileName(); break;
        case 'H':
        case '?': showUsage(console_, catalogue_);
        default: return wrongParameter();
      }
    }
  }

 private:
  std::size_t length() const { return text_.size(); }
  char at(std::size_t pos) const { return pos >= 1 && pos <= length() ? text_[pos - 1] : '\0'; }

  void wrongParameter() { console_.writeLine(shiftJisBytes(catalogue_.tr("パラメーターがちがいます．"))); }

  // Entered with the position on the letter S; leaves it on the separator that ends the
  // number, so that an option written right after it (-s5-n) is still read.
  void readStarSize() {
    for (;;) {
      ++pos_;
      if (pos_ > length()) return takeStarSize();
      const char c = at(pos_);
      if (c == ',' || c == '-' || c == '/' || c == ' ' || c == '\t') return takeStarSize();
      if (c != '.' && (c < '0' || c > '9')) starSizeError();
      digits_ += c;
    }
  }

  void takeStarSize() {
    const float value = decimalValue(digits_);
    // The marker is erased through a saved square that holds radii up to 16 units: a
    // larger star would leave dots behind, so such sizes are refused like a bad value.
    if (value == 0 || !(value <= kLargestStarSize)) starSizeError();
    settings_.starSize = value;
  }

  [[noreturn]] void starSizeError() {
    console_.writeLine(shiftJisBytes(catalogue_.tr("-s のパラメータに誤りがあります.")));
    endWithStatus(2);
  }

  // Entered with the position on the letter F; the separator that ends the name is consumed.
  void readFileName() {
    for (;;) {
      ++pos_;
      if (pos_ > length()) {
        if (settings_.dataFile.empty()) fileNameError();
        return;
      }
      const char c = at(pos_);
      if (c == ',' || c == ' ' || c == '\t' || c == '-' || c == '/') {
        if (settings_.dataFile.empty()) fileNameError();
        ++pos_;
        return;
      }
      settings_.dataFile += c;
    }
  }

  [[noreturn]] void fileNameError() {
    console_.writeLine(shiftJisBytes(catalogue_.tr("-f のパラメータに誤りがあります.")));
    endWithStatus(2);
  }

  // The value of digits and points read from the left up to a second point, rounded once
  // to single precision. Too large a value is held at the largest single so that the
  // marker size stays finite.
  static float decimalValue(std::string_view collected) {
    std::size_t end = 0;
    bool point = false;
    while (end < collected.size()) {
      if (collected[end] == '.') {
        if (point) break;
        point = true;
      }
      ++end;
    }
    const std::string_view number = collected.substr(0, end);
    float value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
      const bool wholePartNonZero = number.substr(0, number.find('.')).find_first_not_of('0') != std::string_view::npos;
      return wholePartNonZero ? std::numeric_limits<float>::max() : 0.0f;
    }
    if (ec != std::errc()) return 0;  // "." alone or nothing at all
    return value;
  }

  std::string_view text_;
  Settings& settings_;
  Console& console_;
  const Catalogue& catalogue_;
  std::size_t pos_ = 1;
  std::string digits_;  // kept over a second -s, whose digits continue the first
};

}  // namespace

std::string prepareCommandText(std::string_view tail) {
  const std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  tail.remove_prefix(start);
  const std::size_t stop = tail.find_first_of(std::string_view("\0\r", 2));
  if (stop != std::string_view::npos) tail = tail.substr(0, stop);

  std::string text;
  text.reserve(tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    if (isLeadByte(static_cast<std::uint8_t>(c)) && i + 1 < tail.size()) {
      text += c;
      text += tail[++i];  // the second byte of a double-byte character stays as it is
      continue;
    }
    text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return text;
}

void parseCommandLine(std::string_view commandText, Settings& settings, Console& console, const Catalogue& catalogue) {
  if (commandText.empty()) return;
  CommandScanner(commandText, settings, console, catalogue).run();
}

void showUsage(Console& console, const Catalogue& catalogue) {
  console.clearScreen();
  static constexpr const char* kLines[] = {
      "Kovanor   KOV.EXE  ver. 1.41",
      "",
      "Option Switch List",
      textId("-d  モノクロ画面で起動する."),
      textId("-n  数値表示のみで、パターングラフィックを行わない."),
      textId("-r  大気差補正を行う."),
      textId("-t  タイムゾーンデータを使用せず,内部クロックは日本時間"),
      textId("-h  この画面を表示して終了する."),
      textId("-?             〃"),
      textId("-s数値    北極星のサイズを設定する."),
      textId("-fﾌｧｲﾙ名  読み込むデータファイルを指定する."),
  };
  for (const char* line : kLines) console.writeLine(shiftJisBytes(catalogue.tr(line)));
  endWithStatus(0);
}

}  // namespace kov
