#pragma once
// The page's address as a QR code (made by libqrencode), and the code drawn in half-block
// characters: two rows of modules in one line of text, so that the square modules of a
// terminal's or the screen's 8 x 16 cells stay square.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov::web {

// The modules of a QR code, without its quiet zone; `size` modules a side.
class QrCode {
 public:
  // The code of `text` (as bytes, error correction level L: a screen is not smudged, and
  // the lowest level keeps the modules largest); none when the text is too long for any
  // version or the encoder fails.
  static std::optional<QrCode> of(std::string_view text);

  int size() const { return size_; }
  // Whether the module at column x, row y (0-based) is dark; outside the code (its quiet
  // zone) every module is light.
  bool dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < size_ && y < size_ && dark_[static_cast<std::size_t>(y) * size_ + x];
  }

 private:
  int size_ = 0;
  std::vector<bool> dark_;
};

// The quiet zone kept around the code where there is room: four modules, as readers expect.
constexpr int kQuietModules = 4;

// The lines of text that draw the code with its quiet zone in "█", "▀", "▄" and blanks, the
// light modules as ink: on the usual dark background of a terminal or a log the code shows
// dark on light, as it is printed.
std::vector<std::string> halfBlockLines(const QrCode& code, int quiet = kQuietModules);

}  // namespace kov::web
