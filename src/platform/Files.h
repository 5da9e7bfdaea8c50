#pragma once
// DOS-style text files: read as lines or as comma-separated items, CR LF, CR or LF line
// ends, Ctrl-Z ends the file. A file is read as a stream: only the item being read is
// held in memory, so that no file is too large to be read up to what is wanted of it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kov {

// Where the bytes of an open file come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` next bytes into `buffer`: how many, 0 at the end, negative when the file
  // cannot be read further.
  virtual long read(char* buffer, std::size_t size) = 0;
};

class TextFile {
 public:
  // A file held in memory.
  explicit TextFile(std::string bytes);
  // A file read from a source as it is read; `length` is its length in bytes.
  TextFile(std::unique_ptr<ByteSource> source, std::int64_t length);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // True at the physical end or at a Ctrl-Z byte.
  bool atEnd();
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
  std::int64_t length() const { return length_; }
  // 1-based number of the line the next read starts in.
  int lineNumber() const { return line_; }
  // True once the source failed: the file then ends where the failure came.
  bool failed() const { return failed_; }

 private:
  // The byte at absolute offset p; p must be below filled_.
  char at(std::size_t p) const { return buffer_[p - base_]; }
  // Whether byte p is there, reading on when it is not yet.
  bool have(std::size_t p) { return p < filled_ || fill(p); }
  bool fill(std::size_t p);
  // Drops what was read before the current position.
  void forget();
  std::string copy(std::size_t from, std::size_t to) const;
  bool endAt(std::size_t p);
  void skipLineEnd();
  std::unique_ptr<ByteSource> source_;
  std::string buffer_;     // bytes base_ to filled_ of the file
  std::size_t base_ = 0;   // offset of buffer_[0]
  std::size_t filled_ = 0;
  std::size_t pos_ = 0;
  std::int64_t length_ = 0;
  int line_ = 1;
  bool failed_ = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a text file by its DOS-style name ("\" separates folders); nullptr when it
  // cannot be opened.
  virtual std::unique_ptr<TextFile> open(const std::string& dosName) = 0;
  // The name a person knows the file by.
  virtual std::string pathOf(const std::string& dosName) const { return dosName; }
  // One line for a person on why the last open of dosName failed, naming the file.
  virtual std::string openFailure(const std::string& dosName) const { return dosName + ": cannot be opened"; }
  // Whether the last open of dosName failed because there is no such file (rather than
  // a file that is there but cannot be opened).
  virtual bool openFoundNothing(const std::string& dosName) const {
    (void)dosName;
    return true;
  }
};

// The number read from the start of a text: optional blanks, sign, digits, point,
// digits, exponent (E or D); 0 when the text does not begin with a number. Overflow
// gives an infinity. readNumber reads it in double, readSingle in single precision
// (each rounded once from the decimal text).
double readNumber(std::string_view text);
float readSingle(std::string_view text);

}  // namespace kov
