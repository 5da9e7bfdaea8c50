#include "host/web/AddressScreen.h"

#include <algorithm>

#include "machine/ShiftJis.h"
#include "host/web/QrCode.h"

namespace kov::web {
namespace {

constexpr int kInk = 7;              // white
constexpr int kReversedInk = 7 + 8;  // reverse video, white

// The code takes at most this many columns, so that the texts beside it keep 28.
constexpr int kCodeColumns = 50;

// One cell of two module rows: light modules in ink, so that the code shows dark on light;
// a lower half block in ink, or reversed, the upper half.
TextCell halfBlockCell(bool topLight, bool bottomLight) {
  return TextCell{.code = topLight == bottomLight ? std::uint8_t{0x20} : kLowerHalfBlock,
                  .code2 = 0,
                  .attribute = attributeForColour(topLight ? kReversedInk : kInk)};
}

// The quiet zone that lets the code stand in the screen's 25 rows (four modules where
// there is room, as readers expect, fewer for the largest codes); -1 when none does.
int quietZoneFor(const QrCode& code) {
  for (int quiet = kQuietModules; quiet >= 1; quiet /= 2)
    if ((code.size() + 2 * quiet + 1) / 2 <= kTextRows && code.size() + 2 * quiet <= kCodeColumns)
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
  width = std::max<std::size_t>(width, 1);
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

namespace {

// The lines of text beside the code: what it is, the address in lines of `width`, the keys.
std::vector<std::string> screenLines(const std::vector<std::string>& pages, std::size_t index,
                                     const AddressTexts& texts, std::size_t width) {
  std::vector<std::string> lines = {texts.label, "", texts.scan, texts.open, ""};
  for (const std::string& part : wrappedAddress(pages.at(index), width)) lines.push_back(part);
  lines.push_back("");
  if (pages.size() > 1)
    lines.push_back(texts.next + " (" + std::to_string(index + 1) + "/" + std::to_string(pages.size()) + ")");
  lines.push_back(texts.back);
  return lines;
}

// The code in half-block cells from column 2, `side` modules a side with its quiet zone,
// centred in the rows.
void drawCode(Console& screen, const QrCode& code, int quiet) {
  const int side = code.size() + 2 * quiet, codeRows = (side + 1) / 2;
  // Within the first 24 rows where it fits: a terminal of 24 rows shows the 25th over them.
  const int top = (codeRows < kTextRows ? (kTextRows - 1 - codeRows) : 0) / 2 + 1;
  for (int r = 0; r < codeRows; ++r) {
    TextCell row[kTextColumns];
    for (int c = 0; c < kTextColumns; ++c) row[c] = screen.readTextCell(top + r, c + 1);
    for (int x = 0; x < side; ++x) {
      const int mx = x - quiet, my = 2 * r - quiet;
      // Past the code's last module row the quiet zone goes on.
      const bool bottomLight = 2 * r + 1 >= side || !code.dark(mx, my + 1);
      row[x + 1] = halfBlockCell(!code.dark(mx, my), bottomLight);
    }
    screen.swapTextRow(top + r, row);
  }
}

}  // namespace

std::unique_ptr<Console> addressScreen(const std::vector<std::string>& pages, std::size_t index,
                                       const AddressTexts& texts) {
  auto screen = std::make_unique<Console>();
  screen->hideCursor();
  screen->setTextColour(kInk);
  const std::optional<QrCode> code = QrCode::of(pages.at(index));
  const int quiet = code ? quietZoneFor(*code) : -1;
  const int side = quiet < 0 ? 0 : code->size() + 2 * quiet;
  // The texts beside the code, or across the screen where there is no code; within the
  // first 24 rows where they fit.
  const int column = side + 3;
  const std::vector<std::string> lines =
      screenLines(pages, index, texts, static_cast<std::size_t>(kTextColumns - column));
  const int count = static_cast<int>(lines.size()), rows = count < kTextRows ? kTextRows - 1 : kTextRows;
  const int first = std::max(1, (rows - count) / 2 + 1);
  for (int i = 0; i < count && first + i <= kTextRows; ++i)
    writeAt(*screen, first + i, column, lines[static_cast<std::size_t>(i)]);
  if (side > 0) drawCode(*screen, *code, quiet);
  return screen;
}

}  // namespace kov::web
