#include "host/web/AddressScreen.h"

#include <algorithm>

#include "host/web/QrCode.h"
#include "machine/ShiftJis.h"

namespace kov::web {
namespace {

constexpr int kInk = 7;              // white
constexpr int kReversedInk = 7 + 8;  // reverse video, white

// One cell of two module rows: light modules in ink, so that the code shows dark on light.
TextCell halfBlockCell(bool topLight, bool bottomLight) {
  if (topLight == bottomLight) return TextCell{.code = 0x20, .code2 = 0, .attribute = attributeForColour(topLight ? kReversedInk : kInk)};
  // The lower half in ink; reversed, the upper half.
  return TextCell{.code = kLowerHalfBlock, .code2 = 0, .attribute = attributeForColour(topLight ? kReversedInk : kInk)};
}

// The quiet zone that lets the code stand in the screen's 25 rows (four modules where
// there is room, as readers expect, fewer for the largest codes); -1 when none does.
int quietZoneFor(const QrCode& code) {
  for (int quiet = kQuietModules; quiet >= 1; quiet /= 2)
    if ((code.size() + 2 * quiet + 1) / 2 <= kTextRows && code.size() + 2 * quiet <= kTextColumns / 2 + 10)
      return quiet;
  return -1;
}

void writeAt(Console& screen, int row, int column, const std::string& utf8) {
  screen.setCursor(row, column);
  screen.writeText(sjisFromUtf8(utf8));
}

}  // namespace

AddressTexts addressTexts(const Catalogue& catalogue) {
  return {std::string(catalogue.tr("ブラウザ表示")), std::string(catalogue.tr("カメラで読み取るか")),
          std::string(catalogue.tr("このアドレスを開く:")), std::string(catalogue.tr("F2: 次のアドレス")),
          std::string(catalogue.tr("ほかのキー: 戻る"))};
}

std::vector<std::string> wrappedAddress(const std::string& address, std::size_t width) {
  std::vector<std::string> lines;
  std::string_view rest = address;
  while (rest.size() > width) {
    std::size_t cut = width;
    for (std::size_t i = width; i > width / 2; --i)
      if (rest[i - 1] == '/' || rest[i] == '?') {
        cut = i;
        break;
      }
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  if (!rest.empty() || lines.empty()) lines.emplace_back(rest);
  return lines;
}

std::unique_ptr<Console> addressScreen(const std::vector<std::string>& pages, std::size_t index,
                                       const AddressTexts& texts) {
  auto screen = std::make_unique<Console>();
  screen->hideCursor();
  screen->setTextColour(kInk);
  const std::string& page = pages.at(index);
  const std::optional<QrCode> code = QrCode::of(page);
  const int quiet = code ? quietZoneFor(*code) : -1;
  const int side = quiet < 0 ? 0 : code->size() + 2 * quiet;
  const int codeRows = (side + 1) / 2;

  // The texts beside the code, or across the screen where there is no code.
  const int column = side + 3;
  const std::size_t width = static_cast<std::size_t>(kTextColumns - column);
  std::vector<std::string> lines = {texts.label, "", texts.scan, texts.open, ""};
  for (const std::string& part : wrappedAddress(page, width)) lines.push_back(part);
  lines.push_back("");
  if (pages.size() > 1)
    lines.push_back(texts.next + " (" + std::to_string(index + 1) + "/" + std::to_string(pages.size()) + ")");
  lines.push_back(texts.back);
  // Within the first 24 rows where it fits: a terminal of 24 rows shows the 25th over them.
  const int rows = static_cast<int>(lines.size()) < kTextRows ? kTextRows - 1 : kTextRows;
  const int first = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t i = 0; i < lines.size() && first + static_cast<int>(i) <= kTextRows; ++i)
    writeAt(*screen, first + static_cast<int>(i), column, lines[i]);

  if (side == 0) return screen;
  const int top = (codeRows < kTextRows ? (kTextRows - 1 - codeRows) : 0) / 2 + 1;
  for (int r = 0; r < codeRows; ++r) {
    TextCell row[kTextColumns];
    for (int c = 0; c < kTextColumns; ++c) row[c] = screen->readTextCell(top + r, c + 1);
    for (int x = 0; x < side; ++x) {
      const int mx = x - quiet, my = 2 * r - quiet;
      // Past the code's last module row the quiet zone goes on.
      const bool bottomLight = 2 * r + 1 >= side || !code->dark(mx, my + 1);
      row[x + 1] = halfBlockCell(!code->dark(mx, my), bottomLight);
    }
    screen->swapTextRow(top + r, row);
  }
  return screen;
}

}  // namespace kov::web
