#pragma once
// DOS-style text files: read as lines or as comma-separated items, CR LF, CR or LF line
// ends, Ctrl-Z ends the file. The whole file is held in memory while it is open.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kov {

class TextFile {
 public:
  explicit TextFile(std::string bytes);

  // True at the physical end or at a Ctrl-Z byte.
  bool atEnd() const;
  // The bytes up to the next line end (not included); the line end is consumed.
  std::string readLine();
  // A text item: leading blanks skipped, up to the next comma or line end (consumed),
  // inner and trailing blanks kept; an item that begins with a double quote runs to the
  // next double quote and may hold commas (what follows the closing quote up to the
  // separator is dropped).
  std::string readTextItem();
  // A numeric item: leading blanks skipped, up to a blank, comma or line end; the
  // separator after it (and blanks before a comma or line end) is consumed.
  std::string readNumberItem();

  std::int64_t bytesConsumed() const { return static_cast<std::int64_t>(pos_); }
  // The physical length in bytes, a Ctrl-Z and what follows it included.
  std::int64_t length() const { return static_cast<std::int64_t>(bytes_.size()); }
  // 1-based number of the line the next read starts in.
  int lineNumber() const { return line_; }

 private:
  bool endAt(std::size_t p) const;
  void skipLineEnd();
  std::string bytes_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Why a file could not be opened.
enum class OpenFailure { none, notFound, notRegular, tooLarge, unreadable };

struct OpenResult {
  std::unique_ptr<TextFile> file;  // nullptr on failure
  OpenFailure failure = OpenFailure::none;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a text file by its DOS-style name ("\" separates folders); nullptr when it
  // cannot be opened or read.
  virtual std::unique_ptr<TextFile> open(const std::string& dosName) = 0;
  // As open, and why a file could not be opened (a file system that cannot tell says
  // notFound).
  virtual OpenResult openWithReason(const std::string& dosName) {
    OpenResult r;
    r.file = open(dosName);
    r.failure = r.file ? OpenFailure::none : OpenFailure::notFound;
    return r;
  }
};

// The number read from the start of a text: optional blanks, sign, digits, point,
// digits, exponent (E or D); 0 when the text does not begin with a number. Overflow
// gives an infinity. readNumber reads it in double, readSingle in single precision
// (each rounded once from the decimal text).
double readNumber(std::string_view text);
float readSingle(std::string_view text);

}  // namespace kov
