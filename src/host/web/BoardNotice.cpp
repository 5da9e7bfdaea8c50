#include "host/web/BoardNotice.h"

#include "machine/ShiftJis.h"

namespace kov::web {

void BoardNotice::show(const std::string& utf8, Clock::time_point until) {
  constexpr int kReverseWhite = 7 + 8;           // reverse video (bit 3 of the colour number), white
  constexpr std::size_t kRoom = kTextColumns - 1;  // the last cell stays blank: no line end
  text_ = utf8;
  std::string sjis = sjisFromUtf8(" " + utf8);
  // Cut at a whole character: a lead byte of Shift-JIS never stands last.
  if (sjis.size() > kRoom) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < kRoom;) {
      const auto c = static_cast<unsigned char>(sjis[i]);
      const std::size_t n = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
      if (i + n > kRoom) break;
      i += n;
      cut = i;
    }
    sjis.resize(cut);
  }
  sjis.resize(kRoom, ' ');
  Console scratch;
  scratch.setCursor(kTextRows, 1);
  scratch.setTextColour(kReverseWhite);
  scratch.writeText(sjis);
  for (int c = 0; c < kTextColumns; ++c) row_[c] = scratch.readTextCell(kTextRows, c + 1);
  until_ = until;
}

}  // namespace kov::web
