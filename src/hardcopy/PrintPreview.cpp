#include "hardcopy/PrintPreview.h"

#include <algorithm>
#include <cstdio>

#include "machine/Png.h"

namespace kov {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kListedProblems = 20;
// Beyond this the page is cut: garbage must not make the decoder take all memory.
constexpr long long kMaxWidth = 20000;
constexpr long long kMaxDots = 16LL * 1024 * 1024;

struct PrintedColumn {
  long long top;   // dot row of the head's top pin
  long long left;  // dot column
  std::uint8_t bits;
  int pins;
};

class Decoder {
 public:
  // Decodes from byte `start`; with pageByPage it stops after the reset (ESC c1) that
  // ends a hardcopy.
  explicit Decoder(std::string_view s, std::size_t start = 0, bool pageByPage = false)
      : s_(s), i_(start), pageByPage_(pageByPage) {}

  // Where decoding stopped.
  std::size_t end() const { return i_; }
  // Whether anything but line ends and resets was met.
  bool sawContent() const { return content_; }

  PrintedPage run() {
    while (i_ < s_.size() && !pageDone_) {
      if (s_[i_] != '\r' && s_[i_] != '\n' && !(s_[i_] == kEsc && i_ + 2 < s_.size() && s_[i_ + 1] == 'c'))
        content_ = true;
      const auto b = static_cast<std::uint8_t>(s_[i_]);
      if (b == kEsc) {
        flushStray();
        escape();
      } else if (b == '\r') {
        flushStray();
        column_ = 0;
        ++i_;
      } else if (b == '\n') {
        flushStray();
        position120_ += pitch120_;
        ++i_;
      } else {
        if (strayCount_ == 0) strayStart_ = i_;
        ++strayCount_;
        ++i_;
      }
    }
    flushStray();
    return render();
  }

 private:
  void problem(std::size_t offset, const std::string& what) {
    if (page_.problems.size() >= kListedProblems) {
      ++page_.moreProblems;
      return;
    }
    page_.problems.push_back("byte " + std::to_string(offset) + ": " + what);
  }

  void flushStray() {
    if (strayCount_ == 0) return;
    problem(strayStart_, std::to_string(strayCount_) + (strayCount_ == 1 ? " byte" : " bytes") +
                             " outside any command, skipped");
    strayCount_ = 0;
  }

  // Up to n decimal digits at offset; -1 unless all n are there.
  long digits(std::size_t offset, int n) const {
    if (offset + static_cast<std::size_t>(n) > s_.size()) return -1;
    long value = 0;
    for (int k = 0; k < n; ++k) {
      const char c = s_[offset + static_cast<std::size_t>(k)];
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  }

  void escape() {
    const std::size_t at = i_;
    if (at + 1 >= s_.size()) {
      problem(at, "ESC at the end of the stream");
      i_ = s_.size();
      return;
    }
    const char command = s_[at + 1];
    switch (command) {
      case 'H':
        i_ = at + 2;
        return;
      case 'D':
        pins_ = 8;
        i_ = at + 2;
        return;
      case 'M':
        pins_ = 4;
        i_ = at + 2;
        return;
      case 'T': {
        const long pitch = digits(at + 2, 2);
        if (pitch < 0) {
          problem(at, "ESC T without a two-digit line pitch");
          i_ = at + 2;
          return;
        }
        pitch120_ = pitch;
        i_ = at + 4;
        return;
      }
      case 'c':
        if (at + 2 < s_.size() && s_[at + 2] == '1') {
          pitch120_ = 12;
          pins_ = 8;
          i_ = at + 3;
          pageDone_ = pageByPage_;
        } else {
          problem(at, "ESC c without 1");
          i_ = at + 2;
        }
        return;
      case 'S':
        bitImage(at);
        return;
      default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<std::uint8_t>(command)));
        problem(at, std::string("unknown command ESC ") + hex + ", skipped");
        i_ = at + 2;
        return;
      }
    }
  }

  void bitImage(std::size_t at) {
    const long count = digits(at + 2, 4);
    if (count < 0) {
      problem(at, "ESC S without a four-digit count");
      i_ = at + 2;
      return;
    }
    const std::size_t data = at + 6;
    const std::size_t available = std::min(static_cast<std::size_t>(count), s_.size() - data);
    const long long top = position120_ * 2 / 3;
    for (std::size_t k = 0; k < available; ++k)
      columns_.push_back(PrintedColumn{top, column_ + static_cast<long long>(k), static_cast<std::uint8_t>(s_[data + k]), pins_});
    column_ += static_cast<long long>(available);
    if (available < static_cast<std::size_t>(count))
      problem(at, "bit image of " + std::to_string(count) + " bytes ends after " + std::to_string(available));
    i_ = data + available;
  }

  PrintedPage render() {
    if (columns_.empty()) return std::move(page_);
    long long top = columns_.front().top, bottom = 0, right = 0;
    for (const PrintedColumn& c : columns_) {
      top = std::min(top, c.top);
      bottom = std::max(bottom, c.top + c.pins);
      right = std::max(right, c.left + 1);
    }
    long long width = right, height = bottom - top;
    if (width > kMaxWidth || width * height > kMaxDots) {
      width = std::min(width, kMaxWidth);
      height = std::min(height, kMaxDots / width);
      problem(s_.size(), "page larger than " + std::to_string(width) + " x " + std::to_string(height) +
                             " dots, cut to that");
    }
    page_.width = static_cast<int>(width);
    page_.height = static_cast<int>(height);
    page_.dots.assign(static_cast<std::size_t>(width * height), 0);
    for (const PrintedColumn& c : columns_) {
      if (c.left >= width) continue;
      for (int pin = 0; pin < c.pins; ++pin) {
        const long long y = c.top - top + pin;
        if (y >= height) break;
        if (c.bits & (1u << pin)) page_.dots[static_cast<std::size_t>(y * width + c.left)] = 1;
      }
    }
    return std::move(page_);
  }

  std::string_view s_;
  std::size_t i_ = 0;
  bool pageByPage_ = false, pageDone_ = false, content_ = false;
  std::size_t strayStart_ = 0, strayCount_ = 0;
  long long position120_ = 0;  // paper position in 1/120 inch; 12/120 inch is 8 dots
  long long pitch120_ = 12;
  long long column_ = 0;
  int pins_ = 8;
  std::vector<PrintedColumn> columns_;
  PrintedPage page_;
};

}  // namespace

PrintedPage decodePrinterStream(std::string_view stream) { return Decoder(stream).run(); }

std::vector<PrintedPage> decodePrinterPages(std::string_view stream) {
  std::vector<PrintedPage> pages;
  for (std::size_t at = 0; at < stream.size();) {
    Decoder decoder(stream, at, true);
    PrintedPage page = decoder.run();
    if (decoder.sawContent() || !page.problems.empty()) pages.push_back(std::move(page));
    at = decoder.end();
  }
  return pages;
}

PrintedPage turnUpright(const PrintedPage& page) {
  PrintedPage out;
  out.width = page.height;
  out.height = page.width;
  out.problems = page.problems;
  out.moreProblems = page.moreProblems;
  out.dots.assign(page.dots.size(), 0);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      out.dots[static_cast<std::size_t>(x) * out.width + (page.height - 1 - y)] =
          page.dots[static_cast<std::size_t>(y) * page.width + x];
  return out;
}

std::vector<std::uint8_t> pageRgb(const PrintedPage& page) {
  std::vector<std::uint8_t> rgb(page.dots.size() * 3, 255);
  for (std::size_t i = 0; i < page.dots.size(); ++i)
    if (page.dots[i]) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = 0;
  return rgb;
}

std::string pagePicturePng(const std::string& stream) {
  const PrintedPage page = decodePrinterStream(stream);
  return encodePng(page.width, page.height, pageRgb(page));
}

}  // namespace kov
