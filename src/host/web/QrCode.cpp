#include "host/web/QrCode.h"

#include <memory>
#include <string>

#include <qrencode.h>

namespace kov::web {

std::optional<QrCode> QrCode::of(std::string_view text) {
  const std::string bytes(text);
  if (bytes.empty()) return std::nullopt;
  std::unique_ptr<QRcode, decltype(&QRcode_free)> made(QRcode_encodeString8bit(bytes.c_str(), 0, QR_ECLEVEL_L),
                                                       &QRcode_free);
  if (!made || made->width <= 0) return std::nullopt;
  QrCode code;
  code.size_ = made->width;
  code.dark_.resize(static_cast<std::size_t>(made->width) * made->width);
  // Bit 0 of each of libqrencode's bytes: the module is dark.
  for (std::size_t i = 0; i < code.dark_.size(); ++i) code.dark_[i] = (made->data[i] & 1) != 0;
  return code;
}

std::vector<std::string> halfBlockLines(const QrCode& code, int quiet) {
  const int from = -quiet, to = code.size() + quiet;
  std::vector<std::string> lines;
  for (int y = from; y < to; y += 2) {
    std::string line;
    for (int x = from; x < to; ++x) {
      const bool top = !code.dark(x, y), bottom = y + 1 >= to || !code.dark(x, y + 1);  // the zone goes on
      line += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace kov::web
