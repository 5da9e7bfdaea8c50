#include "sites/SiteSelection.h"

#include <string>

#include "records/ProgramEnd.h"
#include "machine/Console.h"
#include "machine/Keyboard.h"
#include "machine/ShiftJis.h"
#include "display/Templates.h"

namespace kov {

namespace {

constexpr std::size_t kNameField = 30;

std::string paddedName(const std::string& name) {
  std::string s = name.substr(0, kNameField);
  s.resize(kNameField, ' ');
  return s;
}

// The entry of a site number; the keys keep it within the table, this keeps it there
// whatever the table holds.
const SiteRecord& siteAt(const SiteTable& table, int index) {
  if (index < 0 || index > kSiteLimit) index = 0;
  return table.sites[static_cast<std::size_t>(index)];
}

void writeAt(Console& console, int row, int column, int colour, const std::string& text) {
  console.setTextColour(colour);
  console.setCursor(row, column);
  console.writeText(text);
}

}  // namespace

SitePage movePage(const SiteTable& table, SitePage page, std::uint8_t keyCode) {
  int c = page.cursorRow, t = page.pageTop;
  const int r = table.pageRows, n = table.count;
  switch (keyCode) {
    case scan::rollUp:
      t += 10;
      if (t + r > n) {
        t = n - r;
        if (++c > r) c = r;
      }
      break;
    case scan::rollDown:
      t -= 10;
      if (t < 0) {
        t = 0;
        if (--c < 1) c = 1;
      }
      break;
    case scan::up:
      if (--c < 1) {
        c = 1;
        if (--t < 0) t = 0;
      }
      break;
    case scan::down:
      if (++c > r) {
        c = r;
        if (++t + r > n) t = n - r;
      }
      break;
    default:
      return page;
  }
  return SitePage{static_cast<std::int16_t>(c), static_cast<std::int16_t>(t)};
}

void drawSitePage(SiteTable& table, const SitePage& page, Console& console, const TextColours& colours) {
  for (int row = 1; row <= table.pageRows; ++row) {
    const int site = page.pageTop + row;
    console.setTextColour(row == page.cursorRow ? colours[11] : 7);
    console.setCursor(row, 4);
    writeFormatted(console, "###", {site});
    console.setCursor(row, 11);
    console.writeText(paddedName(siteAt(table, site).name));
  }
  writeAt(console, 21, 4, 0, std::string(24, ' '));

  table.selected = static_cast<std::int16_t>(page.cursorRow + page.pageTop);
  const SiteRecord& s = siteAt(table, table.selected);
  writeAt(console, 14, 51, colours[3], paddedName(s.name));
  const std::string degrees = shiftJisBytes(" ###ﾟ ##' ##\"");
  writeAt(console, 16, 51, 7, s.lonLetter);
  writeFormatted(console, degrees, {s.lonDeg, s.lonMin, s.lonSec});
  console.setCursor(18, 51);
  console.writeText(s.latLetter);
  writeFormatted(console, degrees, {s.latDeg, s.latMin, s.latSec});
  console.setCursor(20, 50);
  writeFormatted(console, "  #### m", {s.elevation});
}

void selectSite(SiteTable& table, Console& console, const TextColours& colours, const Catalogue& catalogue) {
  const auto tr = [&catalogue](std::string_view msgid) { return catalogue.tr(msgid); };
  SitePage page;
  console.clearScreen();
  writeAt(console, 12, 45, colours[6], shiftJisBytes(tr("地点のデータ")));
  writeAt(console, 14, 45, colours[2], shiftJisBytes(tr("名称")));
  writeAt(console, 16, 45, colours[2], shiftJisBytes(tr("経度")));
  writeAt(console, 18, 45, colours[2], shiftJisBytes(tr("緯度")));
  writeAt(console, 20, 45, colours[2], shiftJisBytes(tr("標高")));
  writeAt(console, 2, 45, colours[4], shiftJisBytes(tr("地点を選択してください.")));
  writeAt(console, 4, 45, 7, shiftJisBytes("[ ROLL/UP ] [ ROLL/DOWN ]"));
  writeAt(console, 6, 45, 7, shiftJisBytes(tr("[↑] [↓]    で選択")));
  writeAt(console, 8, 45, 7, shiftJisBytes(tr("[ RETURN ] で確定")));
  drawSitePage(table, page, console, colours);

  for (;;) {
    console.flushTypeAhead();
    const std::uint8_t key = console.latestKeyCode();
    switch (key) {
      case scan::ret:
        table.selected = static_cast<std::int16_t>(page.cursorRow + page.pageTop);
        return;
      case scan::esc:
        endWithStatus(0);
      case scan::rollUp:
      case scan::rollDown:
      case scan::up:
      case scan::down:
        page = movePage(table, page, key);
        drawSitePage(table, page, console, colours);
        break;
      default:
        break;
    }
  }
}

}  // namespace kov
