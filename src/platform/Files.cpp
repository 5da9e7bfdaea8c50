#include "platform/Files.h"

#include <cctype>
#include <cstdlib>

namespace kov {

namespace {
constexpr char kCtrlZ = 0x1A;
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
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
  std::size_t start = pos_;
  while (!endAt(pos_) && !isLineEnd(bytes_[pos_])) ++pos_;
  std::string line = bytes_.substr(start, pos_ - start);
  skipLineEnd();
  return line;
}

std::string TextFile::readTextItem() {
  while (!endAt(pos_) && bytes_[pos_] == ' ') ++pos_;
  std::string item;
  if (!endAt(pos_) && bytes_[pos_] == '"') {
    ++pos_;
    while (!endAt(pos_) && bytes_[pos_] != '"') item += bytes_[pos_++];
    if (!endAt(pos_)) ++pos_;  // closing quote
    // Whatever stands between the closing quote and the separator is dropped.
    while (!endAt(pos_) && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_])) ++pos_;
  } else {
    while (!endAt(pos_) && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_])) item += bytes_[pos_++];
  }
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
  std::string item;
  while (!endAt(pos_) && bytes_[pos_] != ' ' && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_]))
    item += bytes_[pos_++];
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
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string buf;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) buf += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) buf += text[i++], digits = true;
  if (i < text.size() && text[i] == '.') {
    buf += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) buf += text[i++], digits = true;
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    bool expDigits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) exp += text[j++], expDigits = true;
    if (expDigits) buf += exp;
  }
  return std::strtod(buf.c_str(), nullptr);
}

}  // namespace kov
