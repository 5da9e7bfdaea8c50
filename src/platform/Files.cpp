#include "platform/Files.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <locale.h>

namespace kov {

namespace {
constexpr char kCtrlZ = 0x1A;
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of a text in the form strtod reads, or empty when there is none.
std::string numberText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string buf;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) buf += text[i++];
  bool digits = false;
  while (i < text.size() && isDigit(text[i])) buf += text[i++], digits = true;
  if (i < text.size() && text[i] == '.') {
    buf += text[i++];
    while (i < text.size() && isDigit(text[i])) buf += text[i++], digits = true;
  }
  if (!digits) return {};
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    bool expDigits = false;
    while (j < text.size() && isDigit(text[j])) exp += text[j++], expDigits = true;
    if (expDigits) buf += exp;
  }
  return buf;
}

// The decimal point is always "."; the numbers must not depend on the user's locale.
locale_t cLocale() {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}
}  // namespace

TextFile::TextFile(std::string bytes)
    : buffer_(std::move(bytes)), filled_(buffer_.size()), length_(static_cast<std::int64_t>(buffer_.size())) {}

TextFile::TextFile(std::unique_ptr<ByteSource> source, std::int64_t length)
    : source_(std::move(source)), length_(length) {}

TextFile::~TextFile() = default;

bool TextFile::fill(std::size_t p) {
  constexpr std::size_t kChunk = 64 * 1024;
  while (source_ && !failed_ && p >= filled_) {
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kChunk);
    const long n = source_->read(buffer_.data() + old, kChunk);
    buffer_.resize(old + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n < 0) failed_ = true;
    if (n <= 0) {
      source_.reset();  // the end, or nothing more to be had
      break;
    }
    filled_ += static_cast<std::size_t>(n);
  }
  return p < filled_;
}

void TextFile::forget() {
  // Only a file read from a source gives its bytes up; a large unread rest is kept.
  if (!source_ || pos_ - base_ < 64 * 1024) return;
  buffer_.erase(0, pos_ - base_);
  base_ = pos_;
}

std::string TextFile::copy(std::size_t from, std::size_t to) const { return buffer_.substr(from - base_, to - from); }

bool TextFile::endAt(std::size_t p) { return !have(p) || at(p) == kCtrlZ; }

bool TextFile::atEnd() { return endAt(pos_); }

void TextFile::skipLineEnd() {
  if (endAt(pos_)) return;
  if (at(pos_) == '\r') {
    ++pos_;
    ++line_;
    if (!endAt(pos_) && at(pos_) == '\n') ++pos_;
  } else if (at(pos_) == '\n') {
    ++pos_;
    ++line_;
  }
}

std::string TextFile::readLine() {
  forget();
  const std::size_t start = pos_;
  // The line end is looked for a buffer at a time, not byte by byte.
  for (;;) {
    if (!have(pos_)) break;
    const char* from = buffer_.data() + (pos_ - base_);
    const std::size_t n = filled_ - pos_;
    std::size_t cut = n;
    for (const char end : {'\r', '\n', kCtrlZ})
      if (const void* hit = std::memchr(from, end, cut)) cut = static_cast<std::size_t>(static_cast<const char*>(hit) - from);
    pos_ += cut;
    if (cut < n) break;
  }
  std::string line = copy(start, pos_);
  skipLineEnd();
  return line;
}

std::string TextFile::readTextItem() {
  forget();
  while (!endAt(pos_) && at(pos_) == ' ') ++pos_;
  std::size_t start = pos_, end = pos_;
  if (!endAt(pos_) && at(pos_) == '"') {
    start = ++pos_;
    char previous = '"';
    while (!endAt(pos_) && at(pos_) != '"') {
      const char c = at(pos_);
      if (c == '\r' || (c == '\n' && previous != '\r')) ++line_;
      previous = c;
      ++pos_;
    }
    end = pos_;
    if (!endAt(pos_)) ++pos_;  // closing quote
    while (!endAt(pos_) && at(pos_) != ',' && !isLineEnd(at(pos_))) ++pos_;
  } else {
    while (!endAt(pos_) && at(pos_) != ',' && !isLineEnd(at(pos_))) ++pos_;
    end = pos_;
  }
  std::string item = copy(start, end);
  if (!endAt(pos_)) {
    if (at(pos_) == ',')
      ++pos_;
    else
      skipLineEnd();
  }
  return item;
}

std::string TextFile::readNumberItem() {
  forget();
  while (!endAt(pos_) && at(pos_) == ' ') ++pos_;
  const std::size_t start = pos_;
  while (!endAt(pos_) && at(pos_) != ' ' && at(pos_) != ',' && !isLineEnd(at(pos_))) ++pos_;
  std::string item = copy(start, pos_);
  while (!endAt(pos_) && at(pos_) == ' ') ++pos_;
  if (!endAt(pos_)) {
    if (at(pos_) == ',')
      ++pos_;
    else if (isLineEnd(at(pos_)))
      skipLineEnd();
  }
  return item;
}

double readNumber(std::string_view text) {
  const std::string buf = numberText(text);
  return buf.empty() ? 0.0 : ::strtod_l(buf.c_str(), nullptr, cLocale());
}

float readSingle(std::string_view text) {
  const std::string buf = numberText(text);
  return buf.empty() ? 0.0f : ::strtof_l(buf.c_str(), nullptr, cLocale());
}

}  // namespace kov
