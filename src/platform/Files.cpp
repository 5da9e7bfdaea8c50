#include "platform/Files.h"

#include <clocale>
#include <cstdlib>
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

TextFile::TextFile(std::string bytes) : bytes_(std::move(bytes)) {}

bool TextFile::endAt(std::size_t p) const { return p >= bytes_.size() || bytes_[p] == kCtrlZ; }

bool TextFile::atEnd() const { return endAt(pos_); }

void TextFile::skipLineEnd() {
  if (endAt(pos_)) return;
  if (bytes_[pos_] == '\r') {
    ++pos_;
    ++line_;
    if (!endAt(pos_) && bytes_[pos_] == '\n') ++pos_;
  } else if (bytes_[pos_] == '\n') {
    ++pos_;
    ++line_;
  }
}

std::string TextFile::readLine() {
  const std::size_t start = pos_;
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  while (pos_ < size && data[pos_] != '\r' && data[pos_] != '\n' && data[pos_] != kCtrlZ) ++pos_;
  std::string line = bytes_.substr(start, pos_ - start);
  skipLineEnd();
  return line;
}

std::string TextFile::readTextItem() {
  while (!endAt(pos_) && bytes_[pos_] == ' ') ++pos_;
  std::size_t start = pos_, end = pos_;
  if (!endAt(pos_) && bytes_[pos_] == '"') {
    start = ++pos_;
    while (!endAt(pos_) && bytes_[pos_] != '"') {
      if (bytes_[pos_] == '\r' || (bytes_[pos_] == '\n' && (pos_ == 0 || bytes_[pos_ - 1] != '\r'))) ++line_;
      ++pos_;
    }
    end = pos_;
    if (!endAt(pos_)) ++pos_;  // closing quote
    while (!endAt(pos_) && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_])) ++pos_;
  } else {
    while (!endAt(pos_) && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_])) ++pos_;
    end = pos_;
  }
  std::string item = bytes_.substr(start, end - start);
  if (!endAt(pos_)) {
    if (bytes_[pos_] == ',')
      ++pos_;
    else
      skipLineEnd();
  }
  return item;
}

std::string TextFile::readNumberItem() {
  while (!endAt(pos_) && bytes_[pos_] == ' ') ++pos_;
  const std::size_t start = pos_;
  while (!endAt(pos_) && bytes_[pos_] != ' ' && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_])) ++pos_;
  std::string item = bytes_.substr(start, pos_ - start);
  while (!endAt(pos_) && bytes_[pos_] == ' ') ++pos_;
  if (!endAt(pos_)) {
    if (bytes_[pos_] == ',')
      ++pos_;
    else if (isLineEnd(bytes_[pos_]))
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
