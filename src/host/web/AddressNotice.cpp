#include "host/web/AddressNotice.h"

#include <algorithm>

#include "machine/ShiftJis.h"

namespace kov::web {
namespace {

constexpr int kReverseWhite = 7 + 8;  // reverse video (bit 3 of the colour number), white

// The cells of a row written with the console's own text output.
void rowOf(const std::string& sjis, TextCell (&row)[kTextColumns]) {
  Console scratch;
  scratch.setCursor(kTextRows, 1);
  scratch.setTextColour(kReverseWhite);
  scratch.writeText(sjis);
  for (int c = 0; c < kTextColumns; ++c) row[c] = scratch.readTextCell(kTextRows, c + 1);
}

}  // namespace

AddressNotice::AddressNotice(std::string_view label, const std::string& page, Clock::time_point start)
    : until_(start + kShownFor) {
  const std::string head = " " + std::string(label) + ": ";
  const std::string tail = "  (F2) ";
  const std::size_t room = kTextColumns - 1;  // the last cell stays blank: no line end
  std::string address = page;
  const auto cells = [](const std::string& utf8) { return sjisFromUtf8(utf8).size(); };
  if (cells(head + address + tail) > room) {
    const std::size_t token = address.find("token=");
    if (token != std::string::npos) address = address.substr(0, token) + "token=$KOV_SERVE_TOKEN";
  }
  text_ = head + address + (cells(head + address + tail) <= room ? tail : "");
  std::string sjis = sjisFromUtf8(text_);
  sjis.resize(room, ' ');
  rowOf(sjis, row_);
}

bool AddressNotice::shows(const KeyboardState& keys, Clock::time_point now) {
  if (std::find(keys.pendingEvents.begin(), keys.pendingEvents.end(), kAddressKey) != keys.pendingEvents.end())
    until_ = std::max(until_, now + kShownFor);
  return now < until_;
}

}  // namespace kov::web
